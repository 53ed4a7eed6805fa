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

}  // namespace testsupport

// Last: the macro opens a nested log4cxx namespace.
namespace testsupport {
IMPLEMENT_LOG4CXX_OBJECT(LogLineCapture)
}  // namespace testsupport
