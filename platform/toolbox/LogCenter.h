#pragma once
// Log centre and log calls.
//
// Every statement asks the log centre first (logEnabled, and for debug lines of a numeric
// category fileLogEnabled), then whether the named log4cxx logger takes the level; only then
// is the text formatted. A logger is looked up by its name once per process and kept: the
// gates read its live level, so they follow a reloaded configuration and level changes. The YV_* macros keep that order so a closed gate never evaluates
// the formatting of its arguments.
//
// Levels are log4cxx's numbers: 5000 trace, 10000 debug, 20000 info, 30000 warn,
// 40000 error, 50000 fatal.
//
// Which macro for which text (the one rule of the project):
//   YV_STDLOG(logger, level, "fmt %s", ...)   a fixed line with printf fields, e.g. a line
//                                             whose text is given character for character
//   YV_LOG_INFO/WARN/ERROR/DEBUG(boost::format("%1%") % x)   lines built from values of any
//                                             type (records, keys) on the standard logger
//   YV_DBGLOG(category, boost::format(...))   a debug-file line of a numeric category
//   YV_DBGLOGF(category, "fmt %s", ...)       the same in printf form
// Never gate a call by hand (if (logOn(...)) yvStdLogNew(...)): the macros gate first and
// evaluate no argument when the gate is closed. Log texts are UTF-8, like every text of the
// system, and reach the log as written whatever the process locale: every appender writes
// UTF-8 unless its configuration names another encoding. Secret fields go through
// IData::toLogStream, never toStream.
#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include <boost/format.hpp>

#include "toolbox/Singleton.h"

namespace utils {

enum ELogLevel {
    LOG_LEVEL_TRACE = 5000,
    LOG_LEVEL_DEBUG = 10000,
    LOG_LEVEL_INFO = 20000,
    LOG_LEVEL_WARN = 30000,
    LOG_LEVEL_ERROR = 40000,
    LOG_LEVEL_FATAL = 50000,
};

// Daemon-style levels of yvStdLog.
enum ELogLevelShort { LLV_DETAIL = 1, LLV_DEBUG = 1, LLV_INFO = 2, LLV_WARN = 3, LLV_ERROR = 4 };

extern const char* const LOGGER_STD;      // "RIRezOver"
extern const char* const LOGGER_DBG;      // "YVDbgFile"
extern const char* const LOGGER_CONSOLE;  // "YVConsole"

// Thread-safe: the switches are atomics or guarded by one mutex.
class CLogCenter {
public:
    CLogCenter();

    bool logEnabled() const { return m_bEnabled.load(std::memory_order_relaxed); }
    void setLogEnabled(bool on) { m_bEnabled.store(on, std::memory_order_relaxed); }

    // Debug-file gate of one numeric category; all categories are open unless
    // setFileLogAll(false) was called, in which case only the listed ones are.
    bool fileLogEnabled(int category) const;
    bool conLogEnabled(int category) const;
    void setFileLogCategory(int category, bool on);
    void setFileLogAll(bool on);
    void setConLogCategory(int category, bool on);
    void setConLogAll(bool on);

    // Configures log4cxx from a properties file (config/log4cxx.properties is the sample),
    // replacing any earlier set-up. When the path names no readable file it logs a warning
    // and keeps the current set-up (by default the console at info level, or the level of
    // the environment variable TS_LOG_LEVEL), returning false. The flag asks for a watch of
    // the file (ignored). The files and the log files it names are opened only as regular
    // files reached without a link; a log file is made with mode 0644 whatever the umask,
    // and one that cannot be made so is left out (said on the error output and in the log).
    // A failing log (a full disk, a file-size limit: SIGXFSZ is ignored from here on) never
    // ends the process: the first failure is told once on the error output, and to any
    // appender that still works, and the line is lost.
    // An appender of the file that names no encoding writes UTF-8.
    bool init(const std::string& path, bool watch);
    // Replaces any set-up by the default console one.
    void initConsole();
    void appendDate();
    void start();
    bool started() const { return m_bStarted; }

private:
    void noteOpenness();  // under m_mutex

    std::atomic<bool> m_bEnabled;
    // Every category open (no set-up asked otherwise): the gates answer without the mutex.
    std::atomic<bool> m_bFileAllOpen, m_bConAllOpen;
    mutable std::mutex m_mutex;
    bool m_bFileAll = true;
    bool m_bConAll = true;
    std::set<int> m_fileOn, m_fileOff, m_conOn, m_conOff;
    bool m_bStarted = false;
};

inline CLogCenter* logCenter() { return CSingletonT<CLogCenter>::instance(); }

// Whether the log4cxx logger takes the level (configures a default console set-up on first use).
bool loggerEnabled(const char* logger, int level);
// Both gates: the log centre's switch and the logger's level.
inline bool logOn(const char* logger, int level) {
    return logCenter()->logEnabled() && loggerEnabled(logger, level);
}
inline bool dbgLogOn(int category) {
    return logCenter()->logEnabled() && logCenter()->fileLogEnabled(category) &&
           loggerEnabled(LOGGER_DBG, LOG_LEVEL_DEBUG);
}

// Writes one finished line; file/func/line may be null/0.
void writeLog(const char* logger, int level, const std::string& text, const char* file = nullptr,
              const char* func = nullptr, int line = 0);

// printf-style line; formats only when both gates are open.
void yvStdLogNew(const char* logger, int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Debug-file line of a category, written as "[dbg_id=<category>] <text>".
void yvDbgLogNew(const char* logger, int category, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Short-level standard log (daemon and pushes): 0/1 debug, 2 info, 3 warn, 4 error.
void yvStdLog(int level, const std::string& text);
void yvDebugNew(const std::string& text);

std::string formatText(const boost::format& f);

// Dated log files. The file of the file appender `appender` of `logger`, "dir/name.ext",
// becomes "dir/name_SUFFIX.ext" (SUFFIX: eight digits YYYYMMDD), made as the set-up makes its
// files; false (the log stays where it was) when the appender is not a file appender or the
// dated file cannot be made.
bool appendLogFileName(const std::string& logger, const std::string& appender, const std::string& suffix);
// Removes the appender's dated files (regular files of that form) older than kKeptLogDays
// before the day SUFFIX; the count removed.
constexpr long kKeptLogDays = 30;
int removeOldAppendedFiles(const std::string& logger, const std::string& appender, const std::string& suffix);

}  // namespace utils

// boost::format statement: YV_LOG("RIRezOver", 20000, boost::format("x=%1%") % x);
#define YV_LOG(logger, level, fmtExpr)                                                            \
    do {                                                                                          \
        if (::utils::logOn((logger), (level)))                                                    \
            ::utils::writeLog((logger), (level), ::utils::formatText(fmtExpr), __FILE__, __func__, \
                              __LINE__);                                                          \
    } while (0)
#define YV_LOG_INFO(fmtExpr) YV_LOG(::utils::LOGGER_STD, ::utils::LOG_LEVEL_INFO, fmtExpr)
#define YV_LOG_WARN(fmtExpr) YV_LOG(::utils::LOGGER_STD, ::utils::LOG_LEVEL_WARN, fmtExpr)
#define YV_LOG_ERROR(fmtExpr) YV_LOG(::utils::LOGGER_STD, ::utils::LOG_LEVEL_ERROR, fmtExpr)
#define YV_LOG_DEBUG(fmtExpr) YV_LOG(::utils::LOGGER_STD, ::utils::LOG_LEVEL_DEBUG, fmtExpr)

// printf-style statement whose arguments are not evaluated when a gate is closed.
#define YV_STDLOG(logger, level, ...)                                                \
    do {                                                                             \
        if (::utils::logOn((logger), (level))) ::utils::yvStdLogNew((logger), (level), __VA_ARGS__); \
    } while (0)

// Debug-file statement of a category, printf form: YV_DBGLOGF(103, "%s: %d", name, n).
#define YV_DBGLOGF(category, ...)                                                                  \
    do {                                                                                           \
        if (::utils::dbgLogOn(category)) ::utils::yvDbgLogNew(::utils::LOGGER_DBG, (category), __VA_ARGS__); \
    } while (0)

// Debug-file statement of a category: YV_DBGLOG(103, boost::format("...") % a).
#define YV_DBGLOG(category, fmtExpr)                                                              \
    do {                                                                                          \
        if (::utils::dbgLogOn(category))                                                          \
            ::utils::writeLog(::utils::LOGGER_DBG, ::utils::LOG_LEVEL_DEBUG,                      \
                              "[dbg_id=" + std::to_string(category) + "] " +                      \
                                  ::utils::formatText(fmtExpr),                                   \
                              __FILE__, __func__, __LINE__);                                      \
    } while (0)
