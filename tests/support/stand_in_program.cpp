// Stand-in program of the tests that start processes (the daemon's guarded programs, the
// toolbox's process functions).
//   ts_stand_in_program [--exit-now] [--record FILE] [--on-term FILE] [--ignore-term]
//                       [--ready FILE] [args...]
// --record writes every argument on a line of its own, then "fds=" and the descriptors
// above 2 that the program found open. Without --exit-now it waits for a signal.
// --on-term: SIGTERM writes "term" to FILE, then the program ends (a program committing its
// work before it stops); --ignore-term: SIGTERM is ignored (only SIGKILL ends it).
// --ready: once all of the above is set up, FILE appears (whole, by a rename) holding the
// program's pid: a test that signals the program waits for it first.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
const char* g_onTerm = nullptr;

void onTerm(int) {
    int fd = open(g_onTerm, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ssize_t ignored = write(fd, "term", 4);
        (void)ignored;
        close(fd);
    }
    _exit(0);
}
}  // namespace

int main(int argc, char** argv) {
    bool exitNow = false;
    std::string record, ready;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--exit-now") exitNow = true;
        if (a == "--record" && i + 1 < argc) record = argv[i + 1];
        if (a == "--on-term" && i + 1 < argc) {
            g_onTerm = argv[i + 1];
            signal(SIGTERM, onTerm);
        }
        if (a == "--ignore-term") signal(SIGTERM, SIG_IGN);
        if (a == "--ready" && i + 1 < argc) ready = argv[i + 1];
    }
    if (!record.empty()) {
        std::string fds;
        if (DIR* d = opendir("/proc/self/fd")) {
            int own = dirfd(d);
            while (dirent* e = readdir(d)) {
                int fd = std::atoi(e->d_name);
                if (e->d_name[0] != '.' && fd > 2 && fd != own) fds += std::to_string(fd) + " ";
            }
            closedir(d);
        }
        std::ofstream out(record + ".tmp");
        for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
        out << "fds=" << fds << "\n";
        out.close();
        std::rename((record + ".tmp").c_str(), record.c_str());
    }
    if (!ready.empty()) {
        std::ofstream out(ready + ".tmp");
        out << getpid() << "\n";
        out.close();
        std::rename((ready + ".tmp").c_str(), ready.c_str());
    }
    if (exitNow) return 0;
    for (;;) pause();
}
