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

// Reads a small file whole: opened without following a link at its name, without waiting
// (a FIFO or a device planted there is refused, not waited on), and only when it is a
// regular file of at most `maxBytes`. False (`text` cleared) otherwise; `why` then says why.
bool readRegularFile(const std::string& path, std::string& text, std::size_t maxBytes, std::string* why = nullptr);

// Opens `path` for appending, creating it with `mode` (exactly, whatever the umask) when it
// is missing; never through a link at its name, and only a regular file. The descriptor
// (close-on-exec), or -1 with `why` set.
int openRegularForAppend(const std::string& path, mode_t mode, std::string* why = nullptr);

}  // namespace utils
