#pragma once
// Configuration: the sections and keys of one INI-like text.
//
// Syntax: "[section]" headers; "key=value" lines (split at the first '='); lines whose first
// non-blank character is ';' or '#' are comments; blank lines are skipped; blanks (and a CR
// of CRLF line ends) are trimmed around section names, keys and values. A repeated key
// replaces its value but keeps the position of its first appearance. Keys that come before
// any header belong to the section "". Section and key names are case-sensitive.
//
// Not thread-safe for writers: parse() must finish before other threads read; concurrent
// const reads are safe. Callers hold it by boost::shared_ptr.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace utils {

class Configuration {
public:
    // Parses `text` when it is not empty. The flag is accepted for callers that pass it;
    // the text is always configuration content, never a file name.
    Configuration(const std::string& text = std::string(), bool flag = true);

    // Adds the sections and keys of `text` to those already held. Returns false when some
    // line was neither a comment, a header nor a "key=value" line; such lines are skipped
    // (and logged with their line number), every good line is still taken.
    bool parse(const std::string& text);

    bool hasSection(const std::string& section) const;
    // Key names of the section in the order of their first appearance; empty when absent.
    std::vector<std::string> getProperties(const std::string& section) const;
    // The value as written (trimmed); "" when the section or key is absent.
    std::string read(const std::string& section, const std::string& key) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    // The value as a number; `def` when absent, empty, not wholly a number or out of range.
    int readInt(const std::string& section, const std::string& key, int def) const;
    double readDouble(const std::string& section, const std::string& key, double def) const;
    // The value split at every occurrence of `sep`, items trimmed, empty items dropped;
    // empty for an absent key.
    std::vector<std::string> readVector(const std::string& section, const std::string& key,
                                        const std::string& sep) const;

private:
    struct Section {
        std::vector<std::string> order;             // first-appearance order of keys
        std::map<std::string, std::string> values;  // key -> trimmed value
    };
    const std::string* find(const std::string& section, const std::string& key) const;

    std::map<std::string, Section> m_sections;
};

}  // namespace utils
