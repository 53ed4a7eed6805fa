#pragma once

#include <map>
#include <set>
#include <string>

#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "Dealcore/base/task/trade/CancelWatch.h"
#include "recstore/records/CCodeOrderParamList.h"

namespace zavodurez {

// States of a basket's instrument.
enum EBasketLegState {
    BASKET_LEG_FAILED = -1,
    BASKET_LEG_PENDING = 0,
    BASKET_LEG_FINISHED = 2,
};

// A basket of instruments in order cycles on one self-re-arming one-shot timer: once every
// pending instrument has reached its market-if-touched price (when any has a type), each cycle
// lets algorithmTrade send at most one order per pending instrument; live orders are watched
// and cancelled when the market leaves them, failed cancels retried, ended remainders
// re-ordered. An instrument is finished by its own target or failed for good; the task ends
// when none is pending. Restarted, it takes up its task's orders as the single trade does (its
// basket waits for its market-if-touched prices again before a cycle orders).
class DEALCORE_EXPORT CBatchAlgorithmTrade : public CTrade,
                                             public boost::enable_shared_from_this<CBatchAlgorithmTrade>,
                                             private CancelWatch::Owner {
public:
    CBatchAlgorithmTrade();
    ~CBatchAlgorithmTrade() override;
    void init(IDataPtr param) override;
    void onPriceData(boost::shared_ptr<CPriceData> price);
    void onOrderInfo(const IDataPtr& data);
    // One order cycle.
    void onTimer();
    void onOrderCallBack(const IDataPtr& data, utils::YVError error);
    void onCancelTimer(const COrderInfoPtr& order);
    // `order` is the order the cancel was sent for: a refused cancel may hand back no record.
    void onCancelCallback(const COrderInfoPtr& order, const IDataPtr& data, const utils::YVError& error);

    // account id + market + code, no separator.
    static std::string instrumentKey(const CAccountInfoPtr& account, const std::string& market,
                                     const std::string& code);
    static std::string instrumentKey(const CCodeOrderParam& param);
    static std::string instrumentKey(const COrderInfo& order);
    // market + code, no separator.
    static std::string quoteKey(const std::string& market, const std::string& code);
    static std::string paramTag(const CCodeOrderParam& param);
    static std::string orderTag(const COrderInfoPtr& order);

    // For the tests, the benchmarks and the host's views.
    bool isTriggered() const;
    int pendingCount() const;
    // The instrument's state, BASKET_LEG_FAILED - 1 for an unknown key.
    int legState(const std::string& instrumentKey) const;
    OrderMap orders(const std::string& instrumentKey) const;
    size_t instrumentCount() const;

private:
    void logInfo(const char* function, const std::string& text) const;
    void logError(const char* function, const std::string& text) const;
    // Moves a pending instrument to `state`; an instrument leaves the pending count once.
    void leavePending(const std::string& key, int state);
    bool anyFailed() const;
    // The basket's end once nothing is pending: complete, or an exception stop when a leg failed.
    void finish(const boost::shared_ptr<TaskImp>& task, const char* function, const std::string& why);
    // False with the running status of the first pending instrument short of its condition.
    bool triggerHolds(const boost::shared_ptr<TaskImp>& task);
    // Orders each pending instrument; true when it published the running status.
    bool orderStep(const boost::shared_ptr<TaskImp>& task, double& intervalSeconds);
    void armCycle(const boost::shared_ptr<TaskImp>& task, double intervalSeconds);
    void onCycleTimer();
    void reorderEnded(const boost::shared_ptr<TaskImp>& task, const CCodeOrderParam& param, OrderMap& orders,
                      const COrderInfoPtr& order);
    // The remainders a pause left: ended orders of the instrument not yet dealt with.
    void reorderDeferred(const boost::shared_ptr<TaskImp>& task, const CCodeOrderParam& param, OrderMap& orders);
    void logCancelWatch(int level, const char* function, const COrderInfoPtr& order,
                        const std::string& line) const override;
    void armCancelCheck(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, int milliseconds) override;
    void sendCancel(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) override;
    TradeOrderCallback orderCallback();
    boost::shared_ptr<CPriceData> priceOf(const CCodeOrderParam& param) const;

    mutable utils::RankedMutex m_mutex;
    bool m_bTriggered;
    CCodeOrderParamListPtr m_paramListPtr;
    std::map<std::string, OrderMap> m_orderInfos;
    std::map<std::string, CCodeOrderParam> m_codeParams;
    std::map<std::string, int> m_codeStatus;
    int m_nPendingCount;
    std::map<std::string, boost::shared_ptr<CPriceData>> m_prices;
    int m_nTotalNum;
    bool m_bIsMIT;
    // The order-record handler is registered once; a resume's init finds it in place.
    bool m_bSubscribed;
    // Quote keys subscribed so far, one subscription each.
    std::set<std::string> m_subscribedQuotes;
    // The one cycle timer in flight: a cycle run by init or a quote arms none beside it.
    bool m_bCycleArmed;
    CancelWatch m_cancelWatch;
};

}  // namespace zavodurez
