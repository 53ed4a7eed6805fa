#pragma once
// Test appender collecting the rendered lines a log4cxx logger writes at or above a level, and
// its scoped form on one logger. Thread-safe: appends may come from any thread while a test reads.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include "toolbox/LogCenter.h"

namespace testsupport {

namespace helpers = log4cxx::helpers;  // the log4cxx object macros name it unqualified

class LogLineCapture : public log4cxx::AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(LogLineCapture)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(LogLineCapture)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    explicit LogLineCapture(int minLevel = utils::LOG_LEVEL_DEBUG) : m_minLevel(minLevel) {}

    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override;
    void close() override {}
    bool requiresLayout() const override { return false; }

    std::vector<std::string> lines() const;
    // Whether a captured line contains the text.
    bool any(const std::string& part) const;

private:
    int m_minLevel;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Opens one logger ("RIRezOver" by default) down to the level and attaches a capture for its
// lifetime; the logger's level comes back at the end.
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(int minLevel = utils::LOG_LEVEL_DEBUG, const char* logger = utils::LOGGER_STD);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    // Lines containing the text.
    int count(const std::string& part) const;
    std::vector<std::string> lines() const { return m_capture->lines(); }
    const LogLineCapture& operator*() const { return *m_capture; }
    const LogLineCapture* operator->() const { return m_capture.get(); }

private:
    log4cxx::LoggerPtr m_logger;
    log4cxx::LevelPtr m_oldLevel;
    std::shared_ptr<LogLineCapture> m_capture;
};

}  // namespace testsupport
