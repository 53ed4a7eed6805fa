#pragma once
// Attributes of the element `Global` in a small XML settings file (the daemon's address
// file is one). The file holds a root element `Config` with `Global` as its child; a file
// whose root is `Global` itself is read as well.
//
// Stateless: every call opens the file afresh, and reads it only when it is a regular file
// reached without a link (a FIFO or a link planted at its name reads as no file). A write replaces the file in one rename, so
// a reader in another process sees either the old or the new file, never a part of one
// (through an exclusive temporary file, never through a link: see SafeFile.h); mode 0644.
// Writers of one file in one process must not run at the same time.
#include <map>
#include <string>
#include <vector>

namespace utils {

class XMLConfig {
public:
    // Reads the attributes `names` of `Global` into `values` (only those present are set;
    // other entries of `values` are left alone). False when the file cannot be read or
    // parsed or has no `Global` element.
    static bool getConfig(const std::string& path, const std::vector<std::string>& names,
                          std::map<std::string, std::string>& values);

    // Sets the attributes of `values` on `Global`, creating the file, the root and the
    // element when missing and keeping every other attribute and element of the file. A
    // file that is not well-formed XML is replaced. False when the file cannot be written.
    static bool setConfig(const std::string& path, const std::map<std::string, std::string>& values);
};

}  // namespace utils
