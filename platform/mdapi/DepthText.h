#pragma once
// A depth record as one line of text, "Name=value" pairs joined by ",", the form of the
// simulated front's replay files and of its wire. Fields left out keep their defaults: texts
// empty, counts 0, prices unset. Numbers are written so that they read back exactly (the
// unset price, "nan" and "inf" included: a front may send anything).
#include <string>

#include "mdapi/MdApi.h"

namespace mdapi {

// A record with every price unset and every other field empty or 0.
CThostFtdcDepthMarketDataField emptyDepth();
// The fields that differ from emptyDepth().
std::string depthToText(const CThostFtdcDepthMarketDataField& record);
// False, with the reason in `error`, at an unknown name, a number that does not read whole
// or a text longer than its field.
bool depthFromText(const std::string& line, CThostFtdcDepthMarketDataField& record, std::string& error);

// Copies `text` into a fixed field, cut to fit (terminating zero included).
template <std::size_t N>
void copyField(char (&field)[N], const std::string& text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = '\0';
}

}  // namespace mdapi
