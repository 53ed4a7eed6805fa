/*
 * Finds the price step by testing the market first and the code prefix second; the first match
 * returns, and an unmatched market falls through to a cent.
 */
#include "Dealcore/base/plugin/PriceTick.h"

#include "Dealcore/base/data/rules/MarketPredicates.h"

namespace zavodurez {

namespace {

const double TICK_CENT = 0.01;
const double TICK_MILL = 0.001;

}  // namespace

double getPriceTick(const std::string& market, const std::string& code) {
    // Mill codes are tested before repos, so a code that met both tests would get 0.001.
    if (isShMarket(market)) {
        // B shares ("90"), ETFs and funds trade in mills, Shanghai repos in half-cents.
        if (codeBegins(code, "90") || isShEtfCode(code) || isCodePrefix50(code)) return TICK_MILL;
        if (isShReverseRepoCode(code)) return 0.005;
        return TICK_CENT;
    }
    if (isSzMarket(market)) {
        if (isSzFundCode(code) || isSzBondCode(code) || isSzReverseRepoCode(code) ||
            isShSzCode5118Or1590Group(market, code) || isShSzCode518Or159934(market, code))
            return TICK_MILL;
        return TICK_CENT;
    }
    if (market == MARKET_CFFEX) return codeBegins(code, "TF") ? 0.002 : 0.2;
    if (market == MARKET_SHFE) {
        // au2406 gives 0.05 and cu2406 gives 10.0, while a prefix not named here, such as rb,
        // gives 1.0.
        if (codeBegins(code, "au")) return 0.05;
        if (codeBegins(code, "ru") || codeBegins(code, "al") || codeBegins(code, "pb") || codeBegins(code, "zn"))
            return 5.0;
        if (codeBegins(code, "cu")) return 10.0;
        return 1.0;
    }
    if (market == MARKET_DCE || market == MARKET_CZCE) return 1.0;
    if (isShoMarket(market)) return 0.0001;
    return TICK_CENT;
}

}  // namespace zavodurez
