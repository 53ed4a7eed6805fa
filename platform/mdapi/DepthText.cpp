#include "mdapi/DepthText.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolbox/DecimalText.h"
#include "toolbox/StringUtil.h"

namespace mdapi {

namespace {
enum Kind { TEXT, PRICE, COUNT };
struct Column {
    const char* name;
    std::size_t offset;
    std::size_t size;
    Kind kind;
};
typedef CThostFtdcDepthMarketDataField D;
#define MD_TEXT(f) {#f, offsetof(D, f), sizeof(D::f), TEXT}
#define MD_PRICE(f) {#f, offsetof(D, f), sizeof(double), PRICE}
#define MD_COUNT(f) {#f, offsetof(D, f), sizeof(int), COUNT}
#define MD_LEVEL(n) MD_PRICE(BidPrice##n), MD_COUNT(BidVolume##n), MD_PRICE(AskPrice##n), MD_COUNT(AskVolume##n)
const Column kColumns[] = {
    MD_TEXT(TradingDay), MD_TEXT(InstrumentID), MD_TEXT(ExchangeID), MD_TEXT(ExchangeInstID), MD_PRICE(LastPrice),
    MD_PRICE(PreSettlementPrice), MD_PRICE(PreClosePrice), MD_PRICE(PreOpenInterest), MD_PRICE(OpenPrice),
    MD_PRICE(HighestPrice), MD_PRICE(LowestPrice), MD_COUNT(Volume), MD_PRICE(Turnover), MD_PRICE(OpenInterest),
    MD_PRICE(ClosePrice), MD_PRICE(SettlementPrice), MD_PRICE(UpperLimitPrice), MD_PRICE(LowerLimitPrice),
    MD_PRICE(PreDelta), MD_PRICE(CurrDelta), MD_TEXT(UpdateTime), MD_COUNT(UpdateMillisec), MD_LEVEL(1), MD_LEVEL(2),
    MD_LEVEL(3), MD_LEVEL(4), MD_LEVEL(5), MD_PRICE(AveragePrice), MD_TEXT(ActionDay)};
#undef MD_LEVEL
#undef MD_COUNT
#undef MD_PRICE
#undef MD_TEXT

char* at(D& d, const Column& c) { return reinterpret_cast<char*>(&d) + c.offset; }
const char* at(const D& d, const Column& c) { return reinterpret_cast<const char*>(&d) + c.offset; }

bool readDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}
}  // namespace

CThostFtdcDepthMarketDataField emptyDepth() {
    D d;
    std::memset(&d, 0, sizeof d);
    for (const Column& c : kColumns)
        if (c.kind == PRICE) std::memcpy(at(d, c), &kUnsetPrice, sizeof(double));
    return d;
}

std::string depthToText(const D& d) {
    const D blank = emptyDepth();
    std::string out;
    char buf[64];
    for (const Column& c : kColumns) {
        if (std::memcmp(at(d, c), at(blank, c), c.size) == 0) continue;
        if (!out.empty()) out += ',';
        out += c.name;
        out += '=';
        if (c.kind == TEXT) {
            out.append(at(d, c), strnlen(at(d, c), c.size));
        } else if (c.kind == PRICE) {
            double v;
            std::memcpy(&v, at(d, c), sizeof v);
            std::snprintf(buf, sizeof buf, "%.17g", v);
            out += buf;
        } else {
            int v;
            std::memcpy(&v, at(d, c), sizeof v);
            out += std::to_string(v);
        }
    }
    return out;
}

bool depthFromText(const std::string& line, D& d, std::string& error) {
    d = emptyDepth();
    for (const std::string& pair : utils::splitString(line, ",")) {
        const std::string item = utils::trim(pair);
        if (item.empty()) continue;
        const std::string::size_type eq = item.find('=');
        const std::string name = utils::trim(item.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : utils::trim(item.substr(eq + 1));
        const Column* col = nullptr;
        for (const Column& c : kColumns)
            if (name == c.name) col = &c;
        if (!col) {
            error = "unknown field " + name;
            return false;
        }
        if (col->kind == TEXT) {
            if (value.size() >= col->size) {
                error = name + " is longer than its field";
                return false;
            }
            std::memset(at(d, *col), 0, col->size);
            value.copy(at(d, *col), value.size());
        } else if (col->kind == PRICE) {
            double v = 0;
            if (!readDouble(value, v)) {
                error = name + " is not a number: " + value;
                return false;
            }
            std::memcpy(at(d, *col), &v, sizeof v);
        } else {
            int v = 0;
            if (!utils::parseDecimalInt(value, v)) {
                error = name + " is not a whole number: " + value;
                return false;
            }
            std::memcpy(at(d, *col), &v, sizeof v);
        }
    }
    return true;
}

}  // namespace mdapi
