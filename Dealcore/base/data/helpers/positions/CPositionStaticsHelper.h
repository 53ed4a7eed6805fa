#pragma once
// Position-statistics helpers (type 547): revalue one record at a new quote (last and
// valuation price, value, profits, profit rate, margin in use), build its key, clear its
// accumulated amounts, read the Stock Connect rate into it. Static members only; no state and
// no lock of their own: the caller holds the store's CAccountData::Lock for its records.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountInfo;
class CCalcInfo;
class CInstrumentFee;
class CPositionStatics;
class CPriceData;

class DEALCORE_EXPORT CPositionStaticsHelper {
public:
    // Nothing changes without fee record, instrument or quote, or for a quote of another
    // trading day. The record must carry its account. Without a usable valuation price the
    // value, profits, rate and margin stay.
    static void refreshByPrice(CPositionStatics& statics, const boost::shared_ptr<CPriceData>& price,
                               const boost::shared_ptr<CInstrumentFee>& fee, const boost::shared_ptr<CCalcInfo>& calcInfo,
                               const std::string& tradingDay);
    // Volume, costs, profits, open price, margin, commission and the five further sums to 0.
    static void clear(CPositionStatics& statics);
    // account key ____ market ____ code ____ direction ____ hedge flag ____ 1/0 (codes in decimal).
    static std::string genKey(const boost::shared_ptr<CAccountInfo>& account, const std::string& market,
                              const std::string& code, int direction, int hedgeFlag, bool isToday);
    // The closing rate (rate times one plus float ratio) of the account's first exchange-rate
    // record; unchanged when there is none.
    static void getPositionRate(CPositionStatics& statics);
    // The pointer must be set.
    static void getPositionRate(const boost::shared_ptr<CPositionStatics>& statics);
    // One line of the record; futures accounts show direction and hedge flag, others the
    // day's volumes. "" for no record or no account.
    static std::string getLogString(const boost::shared_ptr<CPositionStatics>& statics);
};

}  // namespace zavodurez
