#include "mdapi/FrontWire.h"

#include "toolbox/StringUtil.h"

namespace mdapi {
namespace wire {

const char* const LOGIN = "LOGIN";
const char* const LOGIN_OK = "LOGIN_OK";
const char* const LOGIN_ERR = "LOGIN_ERR";
const char* const SUB = "SUB";
const char* const SUB_OK = "SUB_OK";
const char* const SUB_ERR = "SUB_ERR";
const char* const UNSUB = "UNSUB";
const char* const UNSUB_OK = "UNSUB_OK";
const char* const DEPTH = "DEPTH";

std::string line(const std::vector<std::string>& ws) {
    std::string out;
    for (std::size_t i = 0; i < ws.size(); ++i) {
        if (ws[i].find_first_of("\t\r\n") != std::string::npos) return std::string();
        if (i) out += '\t';
        out += ws[i];
    }
    out += '\n';
    return out;
}

std::vector<std::string> words(const std::string& l) {
    std::string text = l;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return utils::splitString(text, "\t");
}

}  // namespace wire
}  // namespace mdapi
