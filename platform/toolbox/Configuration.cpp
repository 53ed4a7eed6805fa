#include "toolbox/Configuration.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace utils {

Configuration::Configuration(const std::string& text, bool) {
    if (!text.empty()) parse(text);
}

bool Configuration::parse(const std::string& text) {
    bool clean = true;
    std::string current;
    size_t pos = 0;
    int lineNo = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']') {
                YV_LOG_WARN(boost::format("Configuration: bad section header at line %1%") % lineNo);
                clean = false;
                continue;
            }
            current = trim(line.substr(1, line.size() - 2));
            m_sections[current];
            continue;
        }
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? std::string() : trim(line.substr(0, eq));
        if (key.empty()) {
            YV_LOG_WARN(boost::format("Configuration: line %1% is not key=value") % lineNo);
            clean = false;
            continue;
        }
        Section& sec = m_sections[current];
        auto ins = sec.values.emplace(key, std::string());
        if (ins.second) sec.order.push_back(key);
        ins.first->second = trim(line.substr(eq + 1));
    }
    return clean;
}

bool Configuration::hasSection(const std::string& section) const { return m_sections.count(section) > 0; }

std::vector<std::string> Configuration::getProperties(const std::string& section) const {
    auto it = m_sections.find(section);
    return it == m_sections.end() ? std::vector<std::string>() : it->second.order;
}

const std::string* Configuration::find(const std::string& section, const std::string& key) const {
    auto it = m_sections.find(section);
    if (it == m_sections.end()) return nullptr;
    auto kv = it->second.values.find(key);
    return kv == it->second.values.end() ? nullptr : &kv->second;
}

std::string Configuration::read(const std::string& section, const std::string& key) const {
    const std::string* v = find(section, key);
    return v ? *v : std::string();
}

bool Configuration::hasKey(const std::string& section, const std::string& key) const {
    return find(section, key) != nullptr;
}

int Configuration::readInt(const std::string& section, const std::string& key, int def) const {
    const std::string* v = find(section, key);
    if (!v || v->empty()) return def;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX) return def;
    return static_cast<int>(n);
}

double Configuration::readDouble(const std::string& section, const std::string& key, double def) const {
    const std::string* v = find(section, key);
    if (!v || v->empty()) return def;
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(v->c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(d)) return def;
    return d;
}

std::vector<std::string> Configuration::readVector(const std::string& section, const std::string& key,
                                                   const std::string& sep) const {
    std::vector<std::string> out;
    for (const std::string& item : splitString(read(section, key), sep)) {
        std::string t = trim(item);
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

}  // namespace utils
