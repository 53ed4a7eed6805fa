#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CInstrumentDetail.h"

namespace zavodurez {

namespace {

CInstrumentDetailPtr findInstrument(const std::string& market, const std::string& code) {
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    return dataCenter ? dataCenter->getInstrument(market, code) : CInstrumentDetailPtr();
}

// The lot table; the bond, SH/SZ and NEEQ rows apply only with `unitFlag`.
int minUnit(const std::string& market, const std::string& code, bool unitFlag) {
    if (isShMarket(market) && isCodePrefix203(code)) return 10000;
    if (isCodePrefix201To204(code)) return 1000;
    if (isSzReverseRepoCode(code)) return 10;
    if (unitFlag && isBondCode(market, code)) return 10;
    if (isShMarket(market) && isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, "")) return 1000;
    if (isSzMarket(market) && isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, "")) return 500;
    if (unitFlag && isShOrSzMarket(market)) return 100;
    if (unitFlag && isNeeqMarket(market)) return 1000;
    if (isHgtMarket(market)) {
        CInstrumentDetailPtr instrument = findInstrument(market, code);
        return instrument ? instrument->m_nVolumeMultiple : 1;
    }
    return 1;
}

}  // namespace

int getTradeMinUnit(const std::string& market, const std::string& code) { return minUnit(market, code, true); }

int getUiMinUnit(const std::string& market, const std::string& code, bool unitFlag) {
    return minUnit(market, code, unitFlag);
}

int getValuePrecision(double /*value*/, const std::string& market, const std::string& /*product*/,
                      const std::string& code) {
    CInstrumentDetailPtr instrument = findInstrument(market, code);
    return instrument ? countDecimalPlaces(instrument->m_dPriceTick) : 2;
}

}  // namespace zavodurez
