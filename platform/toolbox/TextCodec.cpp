/*
 * One decoder, utf8SequenceLength, decides what counts as valid UTF-8. The check and the repair
 * both walk a text with it, so a repaired text passes isValidUtf8. Both safeUtf82Gbk forms and
 * safeUFormatToString end in that repair, while gbkToUtf8 relies on iconv and utf8StringToBson on
 * the BSON parser.
 */
#include "toolbox/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace utils {

namespace {

// Length of the well-formed UTF-8 sequence at `p`, or 0 when the bytes there are not one.
size_t utf8SequenceLength(const unsigned char* p, size_t left) {
    unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // C0 and C1 could only begin overlong forms of ASCII, so starting at C2 spares two-byte
    // sequences the minimum-value test below.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Must precede the loop, which reads p[1] to p[len - 1].
    if (left < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Catches what the lead byte lets through: E0 80 80 decodes to 0 (overlong), ED A0 80 to D800
    // (surrogate), F4 90 80 80 to 110000 (too high).
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

void repairUtf8(std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && utf8SequenceLength(p + i, n - i) != 0) i += utf8SequenceLength(p + i, n - i);
    if (i == n) return;  // already valid: leave the text untouched
    std::string out(text, 0, i);
    while (i < n) {
        size_t len = utf8SequenceLength(p + i, n - i);
        if (len == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text, i, len);
            i += len;
        }
    }
    text.swap(out);
}

}  // namespace

bool isValidUtf8(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0, n = text.size(); i < n;) {
        size_t len = utf8SequenceLength(p + i, n - i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

void safeUtf82Gbk(std::string& text) { repairUtf8(text); }

std::string safeUtf82Gbk(const std::string& text) {
    std::string out(text);
    repairUtf8(out);
    return out;
}

void safeUFormatToString(std::string& text) { repairUtf8(text); }

std::string gbkToUtf8(const std::string& text) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert GB18030 to UTF-8");
    std::string out;
    std::vector<char> buf(4096);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Runs before the error test, because iconv may have converted part of the input before it
        // stopped.
        out.append(buf.data(), buf.size() - oLeft);
        if (r == static_cast<size_t>(-1)) {
            // Only the output buffer is full; iconv has already moved in and inLeft past what it
            // converted, so the next round resumes there.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a truncated sequence at the end): skip one byte.
            out += '?';
            ++in;
            --inLeft;
            // Puts the descriptor back in its initial state before decoding resumes after the
            // skipped byte.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

bson::BSONObj utf8StringToBson(const std::string& json) {
    if (json.find_first_not_of(" \t\r\n") == std::string::npos)
        throw std::invalid_argument("empty JSON text");
    int len = 0;
    bson::BSONObj obj = bson::fromjson(json.c_str(), &len);
    // fromjson stops after the first document; anything but blanks after it is an error.
    for (size_t i = static_cast<size_t>(len); i < json.size(); ++i) {
        char c = json[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            throw std::invalid_argument("text after the JSON document");
    }
    return obj.getOwned();
}

}  // namespace utils
