#include "LogLineCapture.h"

namespace testsupport {

void LogLineCapture::append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) {
    if (event->getLevel()->toInt() < m_minLevel) return;
    std::lock_guard<std::mutex> lk(m_mutex);
    m_lines.push_back(event->getRenderedMessage());
}

std::vector<std::string> LogLineCapture::lines() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_lines;
}

bool LogLineCapture::any(const std::string& part) const {
    for (const std::string& l : lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

ScopedLogCapture::ScopedLogCapture(int minLevel, const char* logger)
    : m_logger(log4cxx::Logger::getLogger(logger)), m_capture(std::make_shared<LogLineCapture>(minLevel)) {
    utils::loggerEnabled(logger, minLevel);  // default set-up first
    m_oldLevel = m_logger->getLevel();
    m_logger->setLevel(log4cxx::Level::toLevel(minLevel));
    m_logger->addAppender(m_capture);
}

ScopedLogCapture::~ScopedLogCapture() {
    m_logger->removeAppender(m_capture);
    m_logger->setLevel(m_oldLevel);
}

int ScopedLogCapture::count(const std::string& part) const {
    int n = 0;
    for (const std::string& line : m_capture->lines())
        if (line.find(part) != std::string::npos) ++n;
    return n;
}

}  // namespace testsupport

// Last: the macro opens a nested log4cxx namespace.
namespace testsupport {
IMPLEMENT_LOG4CXX_OBJECT(LogLineCapture)
}  // namespace testsupport
