#pragma once
// Message digests. Pure functions, callable from any thread.
#include <string>

namespace utils {

// The 20 raw bytes of the SHA-1 digest of `data`.
std::string sha1_checksum(const std::string& data);
// Lower-case hexadecimal text of the bytes (two characters per byte).
std::string hexlify(const std::string& bytes);

}  // namespace utils
