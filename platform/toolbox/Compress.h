#pragma once
// Byte compression for replies and stored lists. Pure functions, callable from any thread.
//
// zlib: the zlib stream format (RFC 1950); the decompressor also takes gzip streams.
// LZMA: the ".lzma" (LZMA-alone) format: 5 bytes of coder properties, the 64-bit
// little-endian uncompressed size, then the LZMA data, as LZMA SDK based readers expect.
//
// Each call replaces `out` and returns true on success; on failure (corrupt, truncated or
// trailing bytes, output above kMaxDecompressedBytes, bad level) it returns false with
// `out` empty. Nothing throws.
#include <cstddef>
#include <vector>

namespace utils {

// Bound on what one decompression may produce, against crafted inputs.
constexpr size_t kMaxDecompressedBytes = size_t(1) << 30;

// level: -1 the library default, 0 (store) .. 9 (smallest).
bool zlibCompress(const char* data, size_t len, std::vector<char>& out, int level);
// sizeHint: the expected size when known (> 0), else -1; only a first buffer size.
bool zlibDecompress(const char* data, size_t len, std::vector<char>& out, int sizeHint);

// level: 0 (fastest) .. 9 (smallest); below 0 the default preset 6.
bool LzmaComp(const char* data, size_t len, std::vector<char>& out, int level);
// sizeHint as for zlibDecompress.
bool LzmaDecomp(const char* data, size_t len, std::vector<char>& out, int sizeHint);

}  // namespace utils
