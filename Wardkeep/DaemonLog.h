#pragma once
// printf-style lines of the daemon on the standard log, at the short levels
// (utils::LLV_DEBUG 1, LLV_INFO 2, LLV_ERROR 4). Callable from any thread.
#include "Wardkeep/DaemonNamespace.h"

namespace daemon {

void daemonLog(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace daemon
