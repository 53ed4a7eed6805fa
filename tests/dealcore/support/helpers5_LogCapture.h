#pragma once
// Capture of the lines written to one log4cxx logger ("RIRezOver" by default) at or above a
// level, for tests of the record helpers' log texts. Thread-safe.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include "support/LogLineCapture.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {
namespace testkit {

typedef testsupport::LogLineCapture Helpers5LogAppender;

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
