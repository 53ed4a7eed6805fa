#pragma once
// Replacing a small file whole, safely in a folder others may write to: the text goes to a
// temporary file made exclusively (a fresh random name, O_EXCL, never through a link) with
// the given mode in the same folder, is flushed, and is renamed over the path, so a reader
// sees the old or the new file, never a part of one, and a link planted at either name is
// never followed. Thread-safe; stateless.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace utils {

// Hex text of `bytes` bytes from the system's random source (for secrets and names); empty
// when the source gives none.
std::string randomHexText(std::size_t bytes);

// False (and nothing left behind) when the file cannot be written; `why` then says why.
bool replaceFileContents(const std::string& path, const std::string& text, mode_t mode, std::string* why = nullptr);

}  // namespace utils
