#include "toolbox/StringUtil.h"

namespace utils {

namespace {
const char* const kBlanks = " \t\r\n";
}

std::string trim(const std::string& text) {
    size_t b = text.find_first_not_of(kBlanks);
    if (b == std::string::npos) return std::string();
    size_t e = text.find_last_not_of(kBlanks);
    return text.substr(b, e - b + 1);
}

std::vector<std::string> splitString(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    if (sep.empty()) {
        out.push_back(text);
        return out;
    }
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(sep, pos);
        if (hit == std::string::npos) {
            out.push_back(text.substr(pos));
            return out;
        }
        out.push_back(text.substr(pos, hit - pos));
        pos = hit + sep.size();
    }
}

std::string joinString(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += items[i];
    }
    return out;
}

}  // namespace utils
