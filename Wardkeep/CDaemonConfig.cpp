#include "Wardkeep/CDaemonConfig.h"

#include <cstdlib>

#include <tinyxml.h>

#include "Wardkeep/DaemonLog.h"
#include "toolbox/LogCenter.h"
#include "toolbox/SafeFile.h"
#include "toolbox/StringUtil.h"

namespace daemon {

namespace {

// A configuration is a few pages of XML.
const std::size_t kMaxFileBytes = 4u << 20;

// A missing attribute reads as an empty text (and so as 0 for a number).
std::string attr(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? std::string(v) : std::string();
}

int wholeNumber(const TiXmlElement* e, const char* name) { return std::atoi(attr(e, name).c_str()); }

template <class Fn>
void forEachItem(const TiXmlElement* root, const char* section, const char* item, Fn fn) {
    const TiXmlElement* s = root->FirstChildElement(section);
    if (!s) return;
    for (const TiXmlElement* e = s->FirstChildElement(item); e; e = e->NextSiblingElement(item)) fn(e);
}

}  // namespace

CDaemonConfig::CDaemonConfig() = default;
CDaemonConfig::~CDaemonConfig() = default;

std::string CDaemonConfig::pathFromCommandLine(const std::string& commandLine) {
    size_t blank = commandLine.find(' ');
    return blank == std::string::npos ? commandLine : commandLine.substr(0, blank);
}

bool CDaemonConfig::load(const std::string& path) {
    configPath = utils::trimQuotation(path);
    TiXmlDocument doc(configPath);
    std::string text;
    if (!utils::readRegularFile(configPath, text, kMaxFileBytes) ||
        (doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING), doc.Error())) {
        daemonLog(utils::LLV_ERROR, "Daemon load config file error !");
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root) {
        daemonLog(utils::LLV_ERROR, "Daemon load config error, root element is null !");
        return false;
    }
    try {
        if (const TiXmlElement* v = root->FirstChildElement("ConfigVersion")) version = wholeNumber(v, "version_id");
        if (const TiXmlElement* g = root->FirstChildElement("Global")) {
            listenIp = attr(g, "listen_ip");
            listenPort = wholeNumber(g, "listen_port");
            logCfg = attr(g, "logcfg");
            exitWhenNoClient = attr(g, "exitwhennoclient") == "true";
            const std::string grace = attr(g, "kill_grace_seconds");
            if (!grace.empty()) {
                char* end = nullptr;
                double v = std::strtod(grace.c_str(), &end);
                if (end && *end == '\0' && v >= 0 && v <= kMaxKillGraceSeconds)
                    killGraceSeconds = v;
                else
                    problems.push_back((boost::format("kill_grace_seconds \"%1%\" is not a number of seconds in 0..%2%, "
                                                      "%3% is used.") %
                                        grace % kMaxKillGraceSeconds % killGraceSeconds)
                                           .str());
            }
        }
        forEachItem(root, "GuardedProcesses", "Process", [this](const TiXmlElement* e) {
            processes.push_back(GuardedProcess{attr(e, "name"), attr(e, "args")});
        });
        forEachItem(root, "Clients", "Client",
                    [this](const TiXmlElement* e) { clientIds.push_back(wholeNumber(e, "id")); });
        forEachItem(root, "Servers", "Server",
                    [this](const TiXmlElement* e) { servers[attr(e, "tag")] = attr(e, "addr"); });
    } catch (...) {
        daemonLog(utils::LLV_ERROR, "Daemon load config error (unknown) !");
        return false;
    }
    return true;
}

}  // namespace daemon
