#include "toolbox/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace utils {

namespace {

std::mutex g_childMutex;
std::set<pid_t> g_children;  // started here and not yet reaped

const char* const kDeletedSuffix = " (deleted)";

std::string baseName(const std::string& path) {
    size_t pos = path.find_last_of('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// The program file of a process; empty when it cannot be read (ended, or another user's).
std::string exeOf(pid_t pid) {
    char buf[PATH_MAX + 1];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = readlink(link.c_str(), buf, PATH_MAX);
    if (n <= 0) return std::string();
    std::string exe(buf, static_cast<size_t>(n));
    size_t suffix = std::string(kDeletedSuffix).size();
    if (exe.size() > suffix && exe.compare(exe.size() - suffix, suffix, kDeletedSuffix) == 0)
        exe.resize(exe.size() - suffix);
    return exe;
}

// State letter and start time of /proc/<pid>/stat; state 0 when the process does not exist.
char statOf(pid_t pid, unsigned long long* startTicks = nullptr) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    size_t close = line.rfind(')');  // the command name may hold blanks and parentheses
    if (close == std::string::npos || close + 2 >= line.size()) return 0;
    if (startTicks) {
        // Fields after the name: state is the 3rd field of the line, the start time the 22nd.
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        for (int i = 3; i < 22 && rest >> field; ++i) {
        }
        unsigned long long ticks = 0;
        *startTicks = rest >> ticks ? ticks : 0;
    }
    return line[close + 2];
}

char stateOf(pid_t pid) { return statOf(pid); }

bool ownedByUs(pid_t pid) {
    struct stat st;
    std::string dir = "/proc/" + std::to_string(pid);
    return stat(dir.c_str(), &st) == 0 && st.st_uid == geteuid();
}

// Reaps `pid` when it is one of our children and has ended; true when it was reaped.
bool reapOne(pid_t pid) {
    std::lock_guard<std::mutex> lk(g_childMutex);
    if (g_children.count(pid) == 0) return false;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
        g_children.erase(pid);
        return true;
    }
    return false;
}

std::string canonical(const std::string& path) {
    char buf[PATH_MAX + 1];
    if (realpath(path.c_str(), buf)) return buf;
    return path;
}

std::vector<std::string> cmdlineOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
    return args;
}

std::string cwdOf(pid_t pid) {
    char buf[PATH_MAX + 1];
    std::string link = "/proc/" + std::to_string(pid) + "/cwd";
    ssize_t n = readlink(link.c_str(), buf, PATH_MAX);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The program file that the "#!" line of `file` names (through env: looked up on PATH),
// canonical; empty when `file` is no script.
std::string interpreterOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line.compare(0, 2, "#!") != 0) return std::string();
    std::istringstream in2(line.substr(2));
    std::vector<std::string> words;
    for (std::string w; in2 >> w;) words.push_back(w);
    if (words.empty()) return std::string();
    if (baseName(words[0]) != "env" || words.size() < 2) return canonical(words[0]);
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t begin = 0; begin <= dirs.size();) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(begin, end - begin) + "/" + words[1];
        if (end > begin && access(candidate.c_str(), X_OK) == 0) return canonical(candidate);
        begin = end + 1;
    }
    return std::string();
}

// The script that process `pid`, whose program file is `exe`, interprets: the kernel puts
// it after the interpreter and at most one argument of the "#!" line. Canonical; empty
// when the process runs no script.
std::string scriptOf(pid_t pid, const std::string& exe) {
    std::vector<std::string> args = cmdlineOf(pid);
    std::string cwd;
    for (size_t i = 1; i <= 2 && i < args.size(); ++i) {
        if (args[i].empty()) continue;
        if (args[i][0] != '/' && cwd.empty()) cwd = cwdOf(pid);
        std::string file = canonical(args[i][0] == '/' ? args[i] : cwd + "/" + args[i]);
        if (interpreterOf(file) == exe) return file;
    }
    return std::string();
}

template <class Fn>
void forEachProcess(Fn fn) {
    DIR* dir = opendir("/proc");
    if (!dir) return;
    pid_t self = getpid();
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        long v = std::strtol(e->d_name, &end, 10);
        if (!end || *end != '\0' || v <= 0 || v == self) continue;
        if (!fn(static_cast<pid_t>(v))) break;
    }
    closedir(dir);
}

// Processes of our user running exactly `path` (canonical form), as its program file or
// as the script their interpreter runs; zombies excluded.
std::vector<pid_t> processesOf(const std::string& path) {
    std::string target = canonical(path);
    std::string interpreter = interpreterOf(target);
    std::vector<pid_t> found;
    forEachProcess([&](pid_t pid) {
        if (!ownedByUs(pid)) return true;
        std::string exe = exeOf(pid);
        bool runs = exe == target || (!interpreter.empty() && exe == interpreter && scriptOf(pid, exe) == target);
        if (runs && stateOf(pid) != 'Z') found.push_back(pid);
        return true;
    });
    return found;
}

// In the child between fork and exec only async-signal-safe calls are allowed.
void closeInheritedDescriptors() {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
    long max = sysconf(_SC_OPEN_MAX);
    if (max < 0 || max > 65536) max = 65536;
    for (int fd = 3; fd < max; ++fd) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

}  // namespace

bool splitCommandLine(const std::string& args, std::vector<std::string>& out) {
    out.clear();
    std::string cur;
    bool inToken = false;
    char quote = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        char c = args[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < args.size() &&
                       (args[i + 1] == '"' || args[i + 1] == '\\')) {
                cur += args[++i];
            } else {
                cur += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inToken) out.push_back(cur);
            cur.clear();
            inToken = false;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inToken = true;
        } else if (c == '\\') {
            if (i + 1 >= args.size()) {
                out.clear();
                return false;
            }
            cur += args[++i];
            inToken = true;
        } else {
            cur += c;
            inToken = true;
        }
    }
    if (quote) {
        out.clear();
        return false;
    }
    if (inToken) out.push_back(cur);
    return true;
}

unsigned int startProcessWithOutQuotation(const std::string& path, const std::string& args, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return kInvalidPid;
    };
    auto failErrno = [&fail](const char* step, int err) { return fail(std::string(step) + ": " + std::strerror(err)); };
    std::vector<std::string> words;
    if (path.empty()) return fail("no program file");
    if (!splitCommandLine(args, words)) return fail("the arguments have an unclosed quote or a trailing backslash");
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return failErrno("stat", errno);
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (access(path.c_str(), X_OK) != 0) return failErrno("access", errno);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec closes it.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return failErrno("pipe", errno);

    pid_t pid = fork();
    if (pid < 0) {
        int forkErr = errno;
        close(fds[0]);
        close(fds[1]);
        return failErrno("fork", forkErr);
    }
    if (pid == 0) {
        close(fds[0]);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        closeInheritedDescriptors();
        execv(path.c_str(), argv.data());
        int err = errno;
        ssize_t ignored = write(fds[1], &err, sizeof(err));
        (void)ignored;
        _exit(127);
    }
    close(fds[1]);
    int err = 0;
    ssize_t n;
    do {
        n = read(fds[0], &err, sizeof(err));
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    if (n > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        return failErrno("exec", err);
    }
    std::lock_guard<std::mutex> lk(g_childMutex);
    g_children.insert(pid);
    return static_cast<unsigned int>(pid);
}

bool isProcessAlive(unsigned int pid, const std::string& name) {
    if (pid == kInvalidPid || pid == 0 || pid > static_cast<unsigned int>(INT_MAX)) return false;
    pid_t p = static_cast<pid_t>(pid);
    if (reapOne(p)) return false;
    char state = stateOf(p);
    if (state == 0 || state == 'Z') {
        // A child of ours that ended between the two looks is reaped now: no zombie stays.
        reapOne(p);
        return false;
    }
    std::string exe = exeOf(p);
    if (!exe.empty()) {
        if (baseName(exe) == baseName(name)) return true;
        std::string script = scriptOf(p, exe);
        return !script.empty() && baseName(script) == baseName(name);
    }
    // Program file unreadable: fall back to the kernel's (15 character) command name.
    std::ifstream in("/proc/" + std::to_string(p) + "/comm");
    std::string comm;
    std::getline(in, comm);
    return !comm.empty() && baseName(name).compare(0, comm.size(), comm) == 0;
}

bool isProcessAliveFull(const std::string& path, std::string& msg) {
    reapChildren();
    std::vector<pid_t> found = processesOf(path);
    if (found.empty()) {
        msg.clear();
        return false;
    }
    msg = "pid " + std::to_string(found.front()) + " runs " + path;
    return true;
}

int signalProcessesFull(const std::string& fullPath, int sig) {
    int count = 0;
    for (pid_t pid : processesOf(fullPath))
        if (kill(pid, sig) == 0) ++count;
    return count;
}

int killProcessesFull(const std::string& fullPath) {
    int count = signalProcessesFull(fullPath, SIGKILL);
    // SIGKILL ends a process promptly; what is not reaped yet is reaped by the next check.
    if (count > 0) usleep(10000);
    reapChildren();
    return count;
}

void reapChildren() {
    std::lock_guard<std::mutex> lk(g_childMutex);
    for (auto it = g_children.begin(); it != g_children.end();) {
        int status = 0;
        pid_t r = waitpid(*it, &status, WNOHANG);
        if (r == *it || (r < 0 && errno == ECHILD))
            it = g_children.erase(it);
        else
            ++it;
    }
}

ProcessIdentity identityOf(unsigned int pid) {
    ProcessIdentity id;
    id.pid = pid;
    if (pid == kInvalidPid || pid == 0 || pid > static_cast<unsigned int>(INT_MAX)) return id;
    unsigned long long ticks = 0;
    char state = statOf(static_cast<pid_t>(pid), &ticks);
    if (state != 0 && state != 'Z') id.startTicks = ticks;
    return id;
}

bool isRunning(const ProcessIdentity& p) {
    if (p.startTicks == 0 || p.pid == kInvalidPid || p.pid == 0 || p.pid > static_cast<unsigned int>(INT_MAX))
        return false;
    if (reapOne(static_cast<pid_t>(p.pid))) return false;
    return identityOf(p.pid).startTicks == p.startTicks;
}

bool signalProcess(const ProcessIdentity& p, int sig) {
    if (!isRunning(p)) return false;
    return kill(static_cast<pid_t>(p.pid), sig) == 0;
}

}  // namespace utils
