#pragma once
// Helpers of order records: keys, final-state tests, lookups by order tag, order statistics,
// log texts and the margin and commission that live orders freeze. Static members only; no
// state. Only the multi-tag lookups take the store's lock; everything else runs under the
// caller's lock where the records belong to a store.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/rules/RecordStates.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CAccountData;
class CAccountInfo;
class CAccountOrderStaticsData;
class CInstrumentFee;
class COrderDetail;
class COrderInfo;
struct OrderFigures;
class CZwOrderTag;
class CDealDetail;
class CStkExchangeRateLimit;
class CCustomHGTExchangeRateLimit;
class StockPushOrderResp;
class StockOptionQueryOrderResp;
class HGTQueryOrderResp;

class DEALCORE_EXPORT COrderDetailHelper {
public:
    // --- keys ---
    // The account's key followed by the three identifiers, each after "____". The account
    // must not be null.
    static std::string key(const boost::shared_ptr<CAccountInfo>& account, int first, int second,
                           const std::string& third);

    // --- states ---
    // Whether an order is complete: orderCompleted (rules/RecordStates.h).
    // Final stock order states: '5', '6', '8', '9'. The text forms test the first character.
    static bool isStkComplete(EEntrustStatus status);
    static bool isStkComplete(const std::string& status);
    static bool isHGTComplete(EEntrustStatus status);
    static bool isHGTComplete(const std::string& status);
    // 0 not declared (none, or rejected), 2 cancelled, 1 any other state.
    static int getDeclaration(const boost::shared_ptr<COrderDetail>& order);
    static bool isOpen(const boost::shared_ptr<COrderDetail>& order);
    // The order may still end in a cancel (not in '8' or '9').
    static bool isMayCauseWithDraw(const boost::shared_ptr<COrderDetail>& order);
    // Appends the hedge flags of a risk-control hedge set (bits 1, 2, 4 give '1', '2', '3').
    static void transHedgeType(int hedgeSet, std::vector<EHedge_Flag_Type>& flags);

    // --- lookups ---
    // The store's order indexed under the tag; empty without a store.
    static boost::shared_ptr<COrderDetail> getOrderDetailByZwTag(const boost::shared_ptr<CAccountData>& accountData,
                                                                 const boost::shared_ptr<CZwOrderTag>& tag);
    // Appends every order of the store that carries one of the tags, in store key order.
    static void getOrderDetailsByZwTags(const boost::shared_ptr<CAccountData>& accountData,
                                        std::vector<boost::shared_ptr<CZwOrderTag>>& tags,
                                        std::vector<boost::shared_ptr<COrderDetail>>& out);
    // Appends, in the order of `tags`, the last order (by key) of the store carrying each tag.
    static void getOrderDetailsByZwTags1(const boost::shared_ptr<CAccountData>& accountData,
                                         std::vector<boost::shared_ptr<CZwOrderTag>>& tags,
                                         std::vector<boost::shared_ptr<COrderDetail>>& out);

    // --- statistics ---
    // Folds the change from `oldOrder` (empty: first sighting) to `newOrder` into the counts
    // and volume sums; reverse repos count as orders but not in the volume sums.
    static void calcSumOrderStat(const boost::shared_ptr<CAccountOrderStaticsData>& stat,
                                 const boost::shared_ptr<COrderDetail>& newOrder,
                                 const boost::shared_ptr<COrderDetail>& oldOrder);

    // --- log texts ("" for no record or no account) ---
    static std::string getLogString(const boost::shared_ptr<COrderInfo>& info);
    static std::string getLogString(const boost::shared_ptr<COrderDetail>& order);

    // --- frozen amounts ---
    // Whether the order holds money back: it is live, and it is a buy when only buys freeze.
    static bool isFrozenMoney(const COrderDetail& order);
    // Margin plus commission of a live buy order whose both sides freeze; 0.0 and true when
    // nothing is frozen. False when the fee computation failed.
    static bool calcFrozenMoney(const COrderDetail& order, double& out,
                                const boost::shared_ptr<CInstrumentFee>& fee);
    // Margin frozen by a live opening order at its limit price; 0.0 and true otherwise.
    static bool calcFrozenMargin(const COrderDetail& order, double& out, const boost::shared_ptr<CInstrumentFee>& fee);
    // As above with the fee record of the store; a combination order by its legs. False for
    // a null store or when the computation failed (out then as the computation left it).
    static bool calcFrozenMargin(const COrderDetail& order, double& out,
                                 const boost::shared_ptr<CAccountData>& accountData);
    // The larger of the two legs' margins at their last settlement prices; a leg without a
    // fee record counts 0. False (out untouched) when a leg's computation fails.
    static bool calcFrozenMargin(const std::string& market, const std::string& code1, const std::string& code2,
                                 const boost::shared_ptr<CAccountData>& accountData, double& out, int direction,
                                 int offset, int hedge, bool completed, int volume);
    static bool calcFrozenMargin(const COrderInfo& info, double& out,
                                 const boost::shared_ptr<CAccountData>& accountData);
    // Order information priced at its price, or at the day's limit when it gave none.
    static bool calcFrozenMargin(const COrderInfo& info, double& out, const boost::shared_ptr<CInstrumentFee>& fee);
    // An opening order of `volume` at `price` (the day's limit when zero).
    static bool calcFrozenMargin(const boost::shared_ptr<CInstrumentFee>& fee, const int& offset, const int& direction,
                                 const int& hedge, const double& price, const int& volume, double& out);
    // Commission frozen by a live order (both sides unless only buys freeze).
    static bool calcFrozenCommission(const COrderDetail& order, double& out,
                                     const boost::shared_ptr<CInstrumentFee>& fee);
    // As above with the store's fee records; a combination by its legs at their upper
    // limits. False when the computation failed or a leg's fee record is missing. The store
    // must not be null.
    static bool calcFrozenCommission(const COrderDetail& order, double& out,
                                     const boost::shared_ptr<CAccountData>& accountData);
    // The volume the order still holds and its margin and commission; margin and commission
    // stay as the caller set them without a fee record. Store and order must not be null.
    static void getOrderFrozen(const boost::shared_ptr<CAccountData>& accountData,
                               const boost::shared_ptr<COrderDetail>& order, double& margin, double& commission,
                               int& volume);
    // The same with the fee record of the order's instrument as the store holds it (empty when
    // it holds none), for a caller that reads many orders of one instrument.
    static void getOrderFrozen(const boost::shared_ptr<CAccountData>& accountData,
                               const boost::shared_ptr<COrderDetail>& order,
                               const boost::shared_ptr<CInstrumentFee>& fee, double& margin, double& commission,
                               int& volume);
    // The same from the figures of an order of the instrument `market`, `code` (as the store
    // keeps them beside its order index).
    static void getOrderFrozen(const boost::shared_ptr<CAccountData>& accountData, const OrderFigures& order,
                               const std::string& market, const std::string& code,
                               const boost::shared_ptr<CInstrumentFee>& fee, double& margin, double& commission,
                               int& volume);
    // The change of the frozen amounts from `oldOrder` to `newOrder`: the release of the
    // remaining freeze when the order has just ended, the change of its reported freeze while
    // it is live and untraded, else zeros. The store must not be null.
    static void getOrderFrozenDiff(const boost::shared_ptr<CAccountData>& accountData,
                                   const boost::shared_ptr<COrderDetail>& newOrder,
                                   const boost::shared_ptr<COrderDetail>& oldOrder, double& margin,
                                   double& commission, int& volume);

    // --- stock and Stock Connect fees from the exchanges' rate limits (0.0 for no record) ---
    // Money a stock order freezes.
    static double calcFrozenMargin(int volume, const boost::shared_ptr<CStkExchangeRateLimit>& rate, double price,
                                   EOffset_Flag_Type offset, EBrokerPriceType priceType, const std::string& market,
                                   const std::string& code, EEntrustTypes entrustType);
    // Money a Stock Connect order freezes, in the account's currency (HKD times `exchangeRate`).
    static double calcFrozenMargin(int volume, const boost::shared_ptr<CCustomHGTExchangeRateLimit>& rate,
                                   double price, EOffset_Flag_Type offset, EBrokerPriceType priceType,
                                   const std::string& market, const std::string& code, EEntrustTypes entrustType,
                                   double exchangeRate);
    // Commission and fees a stock order freezes. A non-positive transfer-fee unit in the
    // record is repaired to 1 in place.
    static double calcFrozenCommission(int volume, const boost::shared_ptr<CStkExchangeRateLimit>& rate, double price,
                                       EOffset_Flag_Type offset, EBrokerPriceType priceType, const std::string& market,
                                       const std::string& code);
    static double calcFrozenCommission(int volume, const boost::shared_ptr<CCustomHGTExchangeRateLimit>& rate,
                                       double price, EOffset_Flag_Type offset, EBrokerPriceType priceType,
                                       const std::string& market, const std::string& code, double exchangeRate);
    // Commission and fees of a stock deal.
    static double calcDealCommission(const boost::shared_ptr<CStkExchangeRateLimit>& rate,
                                     const boost::shared_ptr<CDealDetail>& deal);
    // Commission and fees of a Stock Connect deal, in Hong Kong dollars.
    static double calcDealCommission(const boost::shared_ptr<CCustomHGTExchangeRateLimit>& rate,
                                     const boost::shared_ptr<CDealDetail>& deal);

    // --- records of an order the broker has accepted but not reported (empty when the
    // information, its reply record, or the account / the store is missing) ---
    static boost::shared_ptr<COrderDetail> getOrderDetailByOrderInfo(const boost::shared_ptr<COrderInfo>& info);
    static boost::shared_ptr<StockPushOrderResp> getOrderRespByOrderInfo(
        const boost::shared_ptr<COrderInfo>& info, const boost::shared_ptr<CAccountData>& accountData);
    static boost::shared_ptr<StockOptionQueryOrderResp> getStockOptionOrderRespByOrderInfo(
        const boost::shared_ptr<COrderInfo>& info, const boost::shared_ptr<CAccountData>& accountData);
    static boost::shared_ptr<HGTQueryOrderResp> getHGTOrderRespByOrderInfo(
        const boost::shared_ptr<COrderInfo>& info, const boost::shared_ptr<CAccountData>& accountData);
};

}  // namespace zavodurez
