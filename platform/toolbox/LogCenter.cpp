#include "toolbox/LogCenter.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/consoleappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/location/locationinfo.h>

namespace utils {

const char* const LOGGER_STD = "RIRezOver";
const char* const LOGGER_DBG = "YVDbgFile";
const char* const LOGGER_CONSOLE = "YVConsole";

namespace {

std::once_flag g_configured;
std::atomic<bool> g_explicitConfig{false};

void configureDefault() {
    std::call_once(g_configured, [] {
        if (g_explicitConfig.load()) return;
        log4cxx::LayoutPtr layout(new log4cxx::PatternLayout(LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss.SSS} %-5p [%c] %m%n")));
        log4cxx::AppenderPtr app(new log4cxx::ConsoleAppender(layout, LOG4CXX_STR("System.err")));
        log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
        root->addAppender(app);
        const char* env = std::getenv("TS_LOG_LEVEL");
        int level = env ? std::atoi(env) : LOG_LEVEL_INFO;
        root->setLevel(log4cxx::Level::toLevel(level));
    });
}

log4cxx::LoggerPtr loggerOf(const char* name) {
    configureDefault();
    return log4cxx::Logger::getLogger(name ? name : LOGGER_STD);
}

std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    char buf[1024];
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    return std::string(big.data(), static_cast<size_t>(n));
}

}  // namespace

CLogCenter::CLogCenter() : m_bEnabled(true) {}

bool CLogCenter::fileLogEnabled(int category) const {
    std::lock_guard<std::mutex> lk(m_mutex);
    if (m_fileOff.count(category)) return false;
    return m_bFileAll || m_fileOn.count(category) > 0;
}

bool CLogCenter::conLogEnabled(int category) const {
    std::lock_guard<std::mutex> lk(m_mutex);
    if (m_conOff.count(category)) return false;
    return m_bConAll || m_conOn.count(category) > 0;
}

void CLogCenter::setFileLogCategory(int category, bool on) {
    std::lock_guard<std::mutex> lk(m_mutex);
    (on ? m_fileOn : m_fileOff).insert(category);
    (on ? m_fileOff : m_fileOn).erase(category);
}

void CLogCenter::setFileLogAll(bool on) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_bFileAll = on;
    m_fileOn.clear();
    m_fileOff.clear();
}

void CLogCenter::setConLogCategory(int category, bool on) {
    std::lock_guard<std::mutex> lk(m_mutex);
    (on ? m_conOn : m_conOff).insert(category);
    (on ? m_conOff : m_conOn).erase(category);
}

void CLogCenter::setConLogAll(bool on) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_bConAll = on;
    m_conOn.clear();
    m_conOff.clear();
}

bool CLogCenter::init(const std::string& path, bool) {
    std::ifstream probe(path);
    if (path.empty() || !probe.good()) {
        YV_LOG_WARN(boost::format("log configuration \"%1%\" cannot be read, logging to the console") % path);
        return false;
    }
    g_explicitConfig.store(true);
    // Replaces whatever was set up before (the console default included), so that no
    // appender is attached twice.
    log4cxx::LogManager::resetConfiguration();
    log4cxx::PropertyConfigurator::configure(log4cxx::File(path));
    return true;
}

void CLogCenter::appendDate() {}

void CLogCenter::start() {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_bStarted = true;
}

bool loggerEnabled(const char* logger, int level) {
    return loggerOf(logger)->isEnabledFor(log4cxx::Level::toLevel(level));
}

void writeLog(const char* logger, int level, const std::string& text, const char* file, const char* func,
              int line) {
    log4cxx::LoggerPtr l = loggerOf(logger);
    log4cxx::LevelPtr lv = log4cxx::Level::toLevel(level);
    if (file) {
        l->forcedLog(lv, text, log4cxx::spi::LocationInfo(file, file, func ? func : "", line));
    } else {
        l->forcedLog(lv, text, log4cxx::spi::LocationInfo::getLocationUnavailable());
    }
}

void yvStdLogNew(const char* logger, int level, const char* fmt, ...) {
    if (!logOn(logger, level)) return;
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    writeLog(logger, level, text);
}

void yvDbgLogNew(const char* logger, int category, const char* fmt, ...) {
    const char* name = logger ? logger : LOGGER_DBG;
    if (!logCenter()->logEnabled() || !logCenter()->fileLogEnabled(category) ||
        !loggerEnabled(name, LOG_LEVEL_DEBUG))
        return;
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    writeLog(name, LOG_LEVEL_DEBUG, "[dbg_id=" + std::to_string(category) + "] " + text);
}

void yvStdLog(int level, const std::string& text) {
    int lv = level <= 1 ? LOG_LEVEL_DEBUG : level == 2 ? LOG_LEVEL_INFO : level == 3 ? LOG_LEVEL_WARN : LOG_LEVEL_ERROR;
    if (!logOn(LOGGER_STD, lv)) return;
    writeLog(LOGGER_STD, lv, text);
}

void yvDebugNew(const std::string& text) {
    if (!logOn(LOGGER_CONSOLE, LOG_LEVEL_DEBUG)) return;
    writeLog(LOGGER_CONSOLE, LOG_LEVEL_DEBUG, text);
}

std::string formatText(const boost::format& f) { return f.str(); }

}  // namespace utils
