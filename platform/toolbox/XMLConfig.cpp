#include "toolbox/XMLConfig.h"

#include <unistd.h>

#include <cstdio>

#include <tinyxml.h>

#include "toolbox/SafeFile.h"

namespace utils {

namespace {
const char* const kRoot = "Config";
const char* const kGlobal = "Global";
// Settings files are read by other programs of the installation, written only by their owner.
const mode_t kFileMode = 0644;
// A settings file is a few lines; anything far larger is not one.
const std::size_t kMaxFileBytes = 1u << 20;

// Parses the file when it is a regular file (never through a link, never waiting on a FIFO).
bool loadSafely(const std::string& path, TiXmlDocument& doc) {
    std::string text;
    if (!readRegularFile(path, text, kMaxFileBytes)) return false;
    doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !doc.Error();
}

TiXmlElement* globalOf(TiXmlDocument& doc) {
    TiXmlElement* root = doc.RootElement();
    if (!root) return nullptr;
    if (root->ValueStr() == kGlobal) return root;
    return root->FirstChildElement(kGlobal);
}
}  // namespace

bool XMLConfig::getConfig(const std::string& path, const std::vector<std::string>& names,
                          std::map<std::string, std::string>& values) {
    TiXmlDocument doc(path);
    if (!loadSafely(path, doc)) return false;
    TiXmlElement* global = globalOf(doc);
    if (!global) return false;
    for (const std::string& name : names) {
        const char* v = global->Attribute(name.c_str());
        if (v) values[name] = v;
    }
    return true;
}

bool XMLConfig::setConfig(const std::string& path, const std::map<std::string, std::string>& values) {
    TiXmlDocument doc(path);
    if (!loadSafely(path, doc)) {
        doc = TiXmlDocument(path);
        doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    }
    if (!doc.RootElement()) doc.LinkEndChild(new TiXmlElement(kRoot));
    TiXmlElement* global = globalOf(doc);
    if (!global) global = doc.RootElement()->LinkEndChild(new TiXmlElement(kGlobal))->ToElement();
    for (const auto& kv : values) global->SetAttribute(kv.first, kv.second);

    TiXmlPrinter printer;
    doc.Accept(&printer);
    return replaceFileContents(path, printer.Str(), kFileMode);
}

}  // namespace utils
