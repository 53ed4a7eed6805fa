#pragma once
// The order decisions the trade logics share, and the error tables of the trade logics.
// The decisions are static, keep no state and take no lock of their own: they run on the
// calling logic's thread while it holds its mutex (see CTrade.h for the lock order) and
// return a message for the task's running status instead of throwing. The error tables are
// read once per process from the installation's "../luaScripts/task/Error.lua" (relative to
// the program directory) and only read afterwards; any thread.
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/YVError.h"

namespace zavodurez {

class TaskImp;
class CAccountData;

// Continuation codes of the algorithmic decisions.
enum ETradeNext {
    TRADE_NEXT_STOP = 0,  // the caller ends the task (or, in a basket, the instrument)
    TRADE_NEXT_WAIT = 1,  // nothing sent; try again on the next tick
    TRADE_NEXT_SENT = 3,  // an order went to the task
};

// One planned order of the volume planning.
struct COrderVolumeItem {
    int m_eDirection;   // EEntrustBS
    int m_eOffsetFlag;  // EOffset_Flag_Type, -1 for none
    double m_dVolume;
};
typedef std::vector<COrderVolumeItem> OrderVolumeItems;

typedef boost::function<void(const IDataPtr&, utils::YVError)> TradeOrderCallback;

class DEALCORE_EXPORT CCommonTradeFunc {
public:
    // Acts on its first call only; a script failure is logged and the tables stay empty.
    static void initErrors();
    // Whether the error id is listed for the platform in g_trade_fatal_errors.
    static bool isFatalError(int platformId, int errorId);
    // Whether the error id is listed in g_zw_not_sent_order_errors.
    static bool isNotSentOrderError(int errorId);

    // Prices, plans and sends the whole target of one instrument; the accepted orders are
    // added to `orders`. The message for the user.
    static std::string ordinaryTrade(const CCodeOrderParam& param, const boost::shared_ptr<CPriceData>& price,
                                     const boost::shared_ptr<TaskImp>& task, TradeOrderCallback callback,
                                     OrderMap& orders);
    // One step of an algorithmic trade: sends at most one order (next 3, sentOrder set) or
    // says why not (next 0 stop, 1 wait).
    static std::string algorithmTrade(const CCodeOrderParam& param, const OrderMap& orders,
                                      const boost::shared_ptr<CPriceData>& price, const boost::shared_ptr<TaskImp>& task,
                                      TradeOrderCallback callback, int& next, COrderInfoPtr& sentOrder);
    // Whether a live order is to be cancelled: the price the trade would order at now has
    // moved away from the order's on its side. Order and quote must be present.
    static bool shouldCancelOrder(const COrderInfoPtr& order, const CCodeOrderParam& param, const OrderMap& orders,
                                  const boost::shared_ptr<CPriceData>& price, const boost::shared_ptr<TaskImp>& task);
    // One slice of a time-sliced trade: `volume` at the quote's last price, limit order, no
    // checks (the caller decided); next is always 3. The quote must be present.
    static std::string plvtAlgorithmTrade(int volume, const CCodeOrderParam& param, const OrderMap& orders,
                                          const boost::shared_ptr<CPriceData>& price,
                                          const boost::shared_ptr<TaskImp>& task, TradeOrderCallback callback,
                                          int& next, COrderInfoPtr& sentOrder);
};

// A new order of the parameter's instrument and account with what the parameter carries.
DEALCORE_EXPORT COrderInfoPtr newTradeOrder(const CCodeOrderParam& param, int direction, int offset, int volume,
                                            double price, int brokerPrice, double cancelInterval);
// Debug lines of the orders still live (or that none is); true when none is.
DEALCORE_EXPORT bool logLiveOrderScan(const char* function, const CCodeOrderParam& param, const OrderMap& orders,
                                      const boost::shared_ptr<TaskImp>& task);

// Re-orders the unfilled rest of an ended order at the parameter's unfilled price type.
DEALCORE_EXPORT std::string reorderRemainder(const CCodeOrderParam& param, const COrderInfoPtr& order,
                                             const boost::shared_ptr<CPriceData>& price,
                                             const boost::shared_ptr<TaskImp>& task, TradeOrderCallback callback,
                                             int& next, COrderInfoPtr& sentOrder);
// Marks the ended order's remainder as dealt with and files the order again, before its
// re-order goes out: a restarted task must not order that remainder a second time.
DEALCORE_EXPORT void markRemainderHandled(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order);
// The parameters of one re-order of the order's unfilled rest.
DEALCORE_EXPORT void makeRemainderParam(const CCodeOrderParam& source, const COrderInfoPtr& order,
                                        CCodeOrderParam& target);

// The order line and, for a price taken from a stale quote (more than 30 s behind the
// exchange's clock), the message extended by " 但报价所用行情已N秒未更新!".
DEALCORE_EXPORT std::string logAndDealWithPriceTime(const CCodeOrderParam& param,
                                                    const boost::shared_ptr<CPriceData>& price,
                                                    const COrderInfoPtr& order, const boost::shared_ptr<TaskImp>& task,
                                                    const std::string& message);
// "HH:MM:SS" as HHMMSS; -1 for a text not of 8 characters or with other than digits in place.
DEALCORE_EXPORT int timeTextToInt(const std::string& text);

// --- prices ---
// "[display id] [stock key]" of the parameter's account and instrument.
DEALCORE_EXPORT std::string paramLogTag(const CCodeOrderParam& param);
// The price step of the instrument detail, else by exchange name.
DEALCORE_EXPORT double priceTickOf(const std::string& market, const std::string& code);
// Half up to the nearest step; unchanged for DBL_MAX or a step at or below the tolerance.
DEALCORE_EXPORT double roundToPriceTick(const std::string& market, const std::string& code, double price);
// Base price (fixed price for type 11, else the quote's price of the type and side) and the
// order price (offset by superPrice unless type 11 or 12 or no offset), both rounded.
DEALCORE_EXPORT void calcBasePrice(const boost::shared_ptr<CPriceData>& price, int priceType, bool isBuy,
                                   double fixPrice, double superPrice, double& orderPrice, double& basePrice);
// The algorithmic decisions' final price: offset start, band, limit prices, market orders.
DEALCORE_EXPORT double adjustOrderPrice(const CCodeOrderParam& param, const boost::shared_ptr<CPriceData>& price,
                                        const OrderMap& orders, bool isBuy, bool allowMarketOrder, double orderPrice,
                                        double basePrice);
DEALCORE_EXPORT bool isPriceInRange(double price, double low, double high);
DEALCORE_EXPORT bool isMarketOrderSupported(const std::string& market, const std::string& code);
DEALCORE_EXPORT int marketOrderPriceType(const std::string& market);
DEALCORE_EXPORT int entrustTypeOf(int operation, int accountType);
// -1 for the operations split into legs before an offset is needed, and from 40 on.
DEALCORE_EXPORT int offsetFlagOf(int operation);

// --- order maps ---
DEALCORE_EXPORT int sumBusinessNum(const OrderMap& orders);
DEALCORE_EXPORT int sumCancelCount(const OrderMap& orders);
// Orders that reached the gateway: all but those the task refused before sending.
DEALCORE_EXPORT int countSentOrders(const OrderMap& orders);
// The volume the orders take from the target.
DEALCORE_EXPORT int sumOrderedVolume(const OrderMap& orders, const CCodeOrderParam& param);

// True when exchanges are not checked, without account or store, or in continuous trading.
DEALCORE_EXPORT bool isContinuousTrading(const CAccountInfoPtr& account, const std::string& market,
                                         const std::string& code);
// Prices a script-placed market order and fund operations; fails the order (error id and
// text) when a market order's instrument is unknown. Empty for an empty order.
DEALCORE_EXPORT COrderInfoPtr prepareScriptOrder(const COrderInfoPtr& order);

// --- volumes ---
// The plan of orders of the whole target, leg by leg; the message of the last leg asked.
DEALCORE_EXPORT std::string calcOrderVolumes(const CCodeOrderParam& param, double price, OrderVolumeItems& items);
DEALCORE_EXPORT std::string splitCanOrderVolume(const boost::shared_ptr<CAccountData>& store,
                                                const std::string& market, const std::string& code, int operation,
                                                int hedgeFlag, int target, double price, OrderVolumeItems& items);
// The single-order volume of an algorithmic step; outputs unchanged when there is none.
DEALCORE_EXPORT std::string calcSingleOrderVolume(int& direction, int& offsetFlag, const CCodeOrderParam& param,
                                                  const boost::shared_ptr<CPriceData>& price, int remaining,
                                                  double orderPrice, int& volume);
DEALCORE_EXPORT int quoteLevelVolume(int level, bool bid, const boost::shared_ptr<CPriceData>& price);
// Base volume of volume type 12: a position volume, or money turned into shares at the price.
DEALCORE_EXPORT int accountBasedVolume(const CCodeOrderParam& param, double orderPrice);
// True when the capacity is an amount of money.
DEALCORE_EXPORT bool operationCapacity(const std::string& market, const std::string& code,
                                       const CAccountInfoPtr& account, int operation, int& capacity);
DEALCORE_EXPORT int sumPositionVolume(const boost::shared_ptr<CAccountData>& store, const std::string& market,
                                      const std::string& code, int direction, bool checkToday, bool today);
DEALCORE_EXPORT int doubleToInt(double value);

}  // namespace zavodurez

namespace zavodurez {

// Price step of an instrument by market and code; the futures exchanges' own names are taken
// as the service's market codes first. Pure function, any thread.
DEALCORE_EXPORT double getPricePrecisionByExchange(const std::string& market, const std::string& code);

}  // namespace zavodurez
