#include "toolbox/SafeFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace utils {

namespace {
const int kNameAttempts = 16;

std::string randomSuffix() {
    std::string s = randomHexText(8);
    // The exclusive open still refuses a name that exists.
    return s.empty() ? std::to_string(getpid()) + "-" + std::to_string(clock()) : s;
}

bool fail(std::string* why, const std::string& text) {
    if (why) *why = text + ": " + std::strerror(errno);
    return false;
}
}  // namespace

std::string randomHexText(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        ssize_t n = getrandom(&raw[got], bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::string();
        got += static_cast<std::size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : raw) {
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
    }
    return s;
}

bool replaceFileContents(const std::string& path, const std::string& text, mode_t mode, std::string* why) {
    std::string tmp;
    int fd = -1;
    for (int i = 0; i < kNameAttempts && fd < 0; ++i) {
        tmp = path + ".tmp-" + randomSuffix();
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return fail(why, "cannot create " + tmp);
    }
    if (fd < 0) return fail(why, "cannot create a temporary file beside " + path);
    // The mode asked for, whatever the process's umask took away.
    bool ok = fchmod(fd, mode) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    const int writeErrno = errno;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    if (!ok) errno = writeErrno;
    const bool r = fail(why, "cannot write " + path);
    unlink(tmp.c_str());
    return r;
}

bool readRegularFile(const std::string& path, std::string& text, std::size_t maxBytes, std::string* why) {
    text.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(why, "cannot open " + path);
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        close(fd);
        if (why) *why = path + " is not a regular file";
        return false;
    }
    if (ok && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        close(fd);
        if (why) *why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    char buf[4096];
    while (ok) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > maxBytes) {
            errno = EFBIG;
            ok = false;
        }
    }
    const int err = errno;
    close(fd);
    if (ok) return true;
    text.clear();
    errno = err;
    return fail(why, "cannot read " + path);
}

int openRegularForAppend(const std::string& path, mode_t mode, std::string* why) {
    const int common = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    bool made = true;
    int fd = open(path.c_str(), common | O_CREAT | O_EXCL, mode);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = open(path.c_str(), common);
    }
    if (fd < 0) {
        fail(why, "cannot open " + path);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (why) *why = path + " is not a regular file";
        return -1;
    }
    // A file made here gets the mode asked for, not what the umask left of it.
    if (made) (void)fchmod(fd, mode);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace utils
