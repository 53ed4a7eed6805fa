#pragma once
// Capture of the lines written to one log4cxx logger ("RIRezOver" by default) at or above a
// level, for tests of the record helpers' log texts. IMPLEMENT_LOG4CXX_OBJECT(...) of the
// appender lives in helpers5_price_test.cpp. Thread-safe.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include "toolbox/LogCenter.h"

namespace zavodurez {
namespace testkit {

namespace helpers = log4cxx::helpers;  // the log4cxx object macros name it unqualified

class Helpers5LogAppender : public log4cxx::AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(Helpers5LogAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(Helpers5LogAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    explicit Helpers5LogAppender(int minLevel = utils::LOG_LEVEL_DEBUG) : m_minLevel(minLevel) {}
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
        if (event->getLevel()->toInt() < m_minLevel) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(event->getRenderedMessage());
    }
    void close() override {}
    bool requiresLayout() const override { return false; }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    int m_minLevel;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Opens the logger down to the level and attaches a capture for its lifetime.
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(int minLevel = utils::LOG_LEVEL_DEBUG, const char* logger = utils::LOGGER_STD)
        : m_logger(log4cxx::Logger::getLogger(logger)), m_capture(std::make_shared<Helpers5LogAppender>(minLevel)) {
        utils::loggerEnabled(logger, minLevel);  // default set-up first
        m_oldLevel = m_logger->getLevel();
        m_logger->setLevel(log4cxx::Level::toLevel(minLevel));
        m_logger->addAppender(m_capture);
    }
    ~ScopedLogCapture() {
        m_logger->removeAppender(m_capture);
        m_logger->setLevel(m_oldLevel);
    }
    // Lines containing the text.
    int count(const std::string& part) const {
        int n = 0;
        for (const std::string& line : m_capture->lines())
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> lines() const { return m_capture->lines(); }

private:
    log4cxx::LoggerPtr m_logger;
    log4cxx::LevelPtr m_oldLevel;
    std::shared_ptr<Helpers5LogAppender> m_capture;
};

}  // namespace testkit
}  // namespace zavodurez
