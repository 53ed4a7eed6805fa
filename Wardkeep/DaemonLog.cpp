#include "Wardkeep/DaemonLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "toolbox/LogCenter.h"

namespace daemon {

void daemonLog(int level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, ap);
        text.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap);
    utils::yvStdLog(level, text);
}

}  // namespace daemon
