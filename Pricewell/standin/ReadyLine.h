#pragma once
// How a stand-in program says it listens: "ready <port>" on standard output and, when asked,
// the port in a file (written whole, so a reader never sees half of it).
#include <iostream>
#include <string>

#include "toolbox/SafeFile.h"

namespace pricewell {

inline void announceReady(unsigned short port, const std::string& readyFile) {
    std::cout << "ready " << port << std::endl;
    if (!readyFile.empty()) utils::replaceFileContents(readyFile, std::to_string(port) + "\n", 0644);
}

}  // namespace pricewell
