#include "toolbox/Compress.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

namespace utils {

namespace {

size_t firstBuffer(size_t inLen, int sizeHint) {
    size_t n = sizeHint > 0 ? static_cast<size_t>(sizeHint) : inLen * 4;
    return std::min(std::max<size_t>(n, 256), kMaxDecompressedBytes);
}

// Grows `out` for the next chunk; false when the bound is reached.
bool grow(std::vector<char>& out, size_t used) {
    if (used < out.size()) return true;
    if (out.size() >= kMaxDecompressedBytes) return false;
    out.resize(std::min(out.size() * 2, kMaxDecompressedBytes));
    return true;
}

bool fail(std::vector<char>& out) {
    out.clear();
    return false;
}

}  // namespace

bool zlibCompress(const char* data, size_t len, std::vector<char>& out, int level) {
    out.clear();
    if ((!data && len) || level < -1 || level > 9 || len > ULONG_MAX) return false;
    uLongf bound = compressBound(static_cast<uLong>(len));
    out.resize(bound);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(data),
                  static_cast<uLong>(len), level) != Z_OK)
        return fail(out);
    out.resize(bound);
    return true;
}

bool zlibDecompress(const char* data, size_t len, std::vector<char>& out, int sizeHint) {
    out.clear();
    if (!data || len == 0 || len > UINT_MAX) return false;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;  // zlib or gzip header
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(len);
    out.resize(firstBuffer(len, sizeHint));
    size_t used = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (!grow(out, used)) break;
        size_t room = std::min<size_t>(out.size() - used, UINT_MAX);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        zs.avail_out = static_cast<uInt>(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        used += room - zs.avail_out;
        if (rc == Z_BUF_ERROR && zs.avail_out == 0) rc = Z_OK;  // only out of room
    }
    const bool ok = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!ok) return fail(out);
    out.resize(used);
    return true;
}

bool LzmaComp(const char* data, size_t len, std::vector<char>& out, int level) {
    out.clear();
    if ((!data && len) || level > 9) return false;
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, level < 0 ? 6u : static_cast<uint32_t>(level))) return false;
    lzma_stream ls = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&ls, &opt) != LZMA_OK) return false;
    out.resize(len + len / 3 + 128);
    ls.next_in = reinterpret_cast<const uint8_t*>(data);
    ls.avail_in = len;
    size_t used = 0;
    lzma_ret rc = LZMA_OK;
    while (rc == LZMA_OK) {
        if (used == out.size()) out.resize(out.size() * 2);
        ls.next_out = reinterpret_cast<uint8_t*>(out.data() + used);
        ls.avail_out = out.size() - used;
        size_t room = ls.avail_out;
        rc = lzma_code(&ls, LZMA_FINISH);
        used += room - ls.avail_out;
    }
    lzma_end(&ls);
    if (rc != LZMA_STREAM_END) return fail(out);
    out.resize(used);
    return true;
}

bool LzmaDecomp(const char* data, size_t len, std::vector<char>& out, int sizeHint) {
    out.clear();
    if (!data || len == 0) return false;
    lzma_stream ls = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&ls, uint64_t(1) << 30) != LZMA_OK) return false;
    ls.next_in = reinterpret_cast<const uint8_t*>(data);
    ls.avail_in = len;
    out.resize(firstBuffer(len, sizeHint));
    size_t used = 0;
    lzma_ret rc = LZMA_OK;
    while (rc == LZMA_OK) {
        if (!grow(out, used)) break;
        ls.next_out = reinterpret_cast<uint8_t*>(out.data() + used);
        ls.avail_out = out.size() - used;
        size_t room = ls.avail_out;
        rc = lzma_code(&ls, LZMA_FINISH);
        used += room - ls.avail_out;
        if (rc == LZMA_BUF_ERROR && ls.avail_out == 0) rc = LZMA_OK;
    }
    const bool ok = rc == LZMA_STREAM_END && ls.avail_in == 0;
    lzma_end(&ls);
    if (!ok) return fail(out);
    out.resize(used);
    return true;
}

}  // namespace utils
