// Feeds the configuration collector arbitrary text. A read ends normally or with one of the
// two errors the collector documents (a special combination with one code, a limit or rate
// that is no number); either way every rate, fee and limit it then answers for a key of the
// text is usable: finite and not negative, order limits above zero.
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Dealcore/base/plugin/ConfigCollector.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {
// Without a gateway no code belongs to a built-in category, as the real engine answers then.
bool isTypedStock(int, const std::string&, const std::string&, const std::string&) { return false; }
}  // namespace zavodurez

namespace {

using zavodurez::ConfigCollector;

void require(bool holds) {
    if (!holds) std::abort();
}
bool usable(double v) { return std::isfinite(v) && v >= 0.0; }

// The (market, code) pairs a limit or rate key names, as the collector splits them.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& key) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& item : utils::splitString(key, ",")) {
        const size_t dash = item.find('-');
        out.emplace_back(dash == std::string::npos ? item : item.substr(0, dash),
                         dash == std::string::npos ? item : item.substr(dash + 1));
    }
    return out;
}

void checkAnswers(const ConfigCollector& c, const utils::Configuration& text) {
    for (const std::string& key : text.getProperties("FUTURE_SUBSCRIBE_PRODUCTS")) require(usable(c.getSubFee(key)));
    for (const std::string& key : text.getProperties("StandardBondUseLimit"))
        require(usable(c.getStandardBondUseLimit(key)));
    for (const std::string& key : text.getProperties("StkExchangeOrderLimit"))
        for (const auto& p : pairsOf(key)) require(c.getOrderLimit(p.first, p.second).first > 0);
    for (const std::string& key : text.getProperties("StkExchangeRateLimit")) {
        for (const auto& p : pairsOf(key)) {
            boost::shared_ptr<zavodurez::CStkExchangeRateLimit> r = c.getRateLimitPtr(p.first, p.second);
            require(r && usable(r->m_dCommissionRate) && usable(r->m_dMinCommission) && usable(r->m_dTransFee) &&
                    r->m_dMinTransFee >= 0 && usable(r->m_dBidStampTax) && usable(r->m_dAskStampTax));
        }
    }
#define ZW_REQUIRE_USABLE(type, member) require(usable(r->member));
    for (const std::string& key : text.getProperties("HGTExchangeRateLimit")) {
        for (const auto& p : pairsOf(key)) {
            boost::shared_ptr<zavodurez::CCustomHGTExchangeRateLimit> r =
                c.getHGTExchangeRateLimitPtr(p.first, p.second);
            require(static_cast<bool>(r));
            ZW_HGT_RATES(ZW_REQUIRE_USABLE)
        }
    }
#undef ZW_REQUIRE_USABLE
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The collector reports every bad item on the standard error stream; the fuzzer's own
    // reports are written there directly and stay.
    std::cerr.rdbuf(nullptr);
    // The parser's warnings about lines that are not "key=value" would be most of the run.
    utils::logCenter()->setLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    boost::shared_ptr<ConfigCollector> collector = ConfigCollector::instance();
    try {
        collector->readConfig(text);
    } catch (const boost::bad_lexical_cast&) {
    } catch (const std::out_of_range&) {
    }
    utils::Configuration parsed("", true);
    parsed.parse(text);
    checkAnswers(*collector, parsed);
    return 0;
}
