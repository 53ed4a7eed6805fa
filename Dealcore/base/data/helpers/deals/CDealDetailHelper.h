#pragma once
// Helpers of deal records (fills, type 544): log texts and the subaccount log line, the
// deal's commission (with the SHFE close-today split), margin rates, order, Stock Connect
// exchange rate and the leg volumes of a combination order; and the conversion of deals into
// position entries and balanced combined positions. Static members only; no state, any
// thread; callers holding records of a store hold its lock (store walks lock recursively).
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CDealDetail;
class CInstrumentFee;
class CAccountData;
class COrderDetail;
class CPositionDetail;
class CCalcInfo;
class CCombinePositionDetail;

class DEALCORE_EXPORT CDealDetailHelper {
public:
    // One line of the deal's account, instrument, flags, volume, price and tag; "" for no
    // deal or a deal without an account.
    static std::string getLogString(const boost::shared_ptr<CDealDetail>& deal);

    // One info line "[subaccount on deal]: ..." when the standard log takes info.
    static void print(const boost::shared_ptr<CDealDetail>& deal);
    // False for no fee record (out untouched) or when a part could not be priced; a closing
    // SHFE futures deal is priced as its close-today part plus its close-yesterday part.
    static bool calcCommission(const boost::shared_ptr<CDealDetail>& deal, double& commission,
                               const boost::shared_ptr<CInstrumentFee>& fee);
    static bool getMarginRateByMoney(const boost::shared_ptr<CDealDetail>& deal, double& rate,
                                     const boost::shared_ptr<CInstrumentFee>& fee);
    static bool getMarginRateByVolume(const boost::shared_ptr<CDealDetail>& deal, double& rate,
                                      const boost::shared_ptr<CInstrumentFee>& fee);
    // The store's first order (key order) of the deal's market and order system id, or empty.
    static boost::shared_ptr<COrderDetail> getOrderDetail(const boost::shared_ptr<CDealDetail>& deal,
                                                          const boost::shared_ptr<CAccountData>& accountData);
    // Stock Connect deals only: the settlement rate of an earlier day, or today's rate of the
    // deal's side; nothing changes when no rate is known.
    static void getDealRate(CDealDetail& deal);
    static void getDealRate(const boost::shared_ptr<CDealDetail>& deal);
    // Volumes dealt on each leg of the combination order; 0 and 0 when unknown.
    static void getArbitrageDealVolume(const boost::shared_ptr<CAccountData>& accountData, const std::string& orderSysId,
                                       int& leg1Volume, int& leg2Volume);

    // Fills the entry from an opening deal and computes its margin; false for a deal without
    // volume (nothing written) or a fee record without rates for the hedge flag (filled, no
    // margin). The store, code and name may be empty.
    static bool toPositionDetail(const boost::shared_ptr<CDealDetail>& deal, const boost::shared_ptr<CPositionDetail>& position,
                                 const boost::shared_ptr<CInstrumentFee>& fee, std::string tradingDay,
                                 const boost::shared_ptr<CCalcInfo>& calcInfo,
                                 const boost::shared_ptr<CAccountData>& accountData, const std::string& code,
                                 const std::string& name);
    // A new stock-option position from an opening deal: identity, volumes, open price and date,
    // the side (short '1' or covered '2' for a sell of a stock-option account), the contract
    // value, the margin, the commission and the cost price. False, nothing written, for a deal
    // of volume 0. Without a fee record the defaults apply (logged). calcInfo is not read.
    static bool toPositionDetail_StockOption(const CDealDetail& deal, CPositionDetail* position,
                                             const boost::shared_ptr<CInstrumentFee>& fee, std::string tradingDate,
                                             const boost::shared_ptr<CCalcInfo>& calcInfo,
                                             const boost::shared_ptr<CAccountData>& accountData);
    // Cuts a combination deal into combined-position entries, each balanced against the
    // stored entry of the other leg, under distinct free ids; appends them to out (the
    // caller stores them).
    static void genCombinePositionDetail(const boost::shared_ptr<CDealDetail>& deal,
                                         const boost::shared_ptr<CInstrumentFee>& fee,
                                         const boost::shared_ptr<CAccountData>& accountData,
                                         std::vector<boost::shared_ptr<CCombinePositionDetail> >& out);
    // Balances one entry against the other leg: a larger entry is cut down (not stored), a
    // larger reference is split to the entry's volume and stored.
    static void genCombinePositionDetail(const boost::shared_ptr<CCombinePositionDetail>& position,
                                         const boost::shared_ptr<CInstrumentFee>& fee,
                                         const boost::shared_ptr<CAccountData>& accountData);
};

}  // namespace zavodurez
