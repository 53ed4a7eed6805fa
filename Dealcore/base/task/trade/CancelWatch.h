#pragma once
// The cancel watch the price-triggered logics share: each live order's first cancel check is
// armed once, a check cancels the order when the market has left it and arms the next check
// otherwise, and a refused cancel is checked again after its retry delay. The logic keeps its
// own timer and answer entry points (their log lines carry its own function names) and hands
// each call to its watch; every call runs under the logic's mutex.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/YVError.h"

namespace zavodurez {

class TaskImp;

// The gateway's current seconds (the toolbox clock without a gateway).
DEALCORE_EXPORT double tradeGatewayNow();
// Milliseconds to an order's first cancel check: its interval after its order time, at least
// kMinTradeTimerMs.
DEALCORE_EXPORT int firstCancelCheckMs(const COrderInfo& order);
// "[key] m_dCompleteTime = .., m_dCancelTime = .., <what>." of arming the first check.
DEALCORE_EXPORT std::string cancelWatchLine(const COrderInfo& order, const char* what);
// The same with the order and cancel interval, of a check.
DEALCORE_EXPORT std::string cancelCheckLine(const COrderInfo& order, const char* what);

// The error ids refused cancels wrote into a logic's orders: the task files a failed cancel's
// error in the order record, which is no error of the order itself (it still trades, ends and
// may leave a remainder to re-order). The caller holds its logic's mutex.
class DEALCORE_EXPORT CancelErrorMemo {
public:
    void note(const std::string& orderKey, int errorId);
    // The order's own error id: ORDER_ERROR_NONE when it is the one its refused cancel wrote.
    int orderError(const COrderInfo& order) const;

private:
    std::map<std::string, int> m_errors;
};

class DEALCORE_EXPORT CancelWatch {
public:
    // What the watch asks of its logic.
    class Owner {
    public:
        // A line of the watch under the logic's log tag; `order` (may be empty) is the order it
        // is about, for a logic whose lines name it.
        virtual void logCancelWatch(int level, const char* function, const COrderInfoPtr& order,
                                    const std::string& line) const = 0;
        // One-shot timer of the logic's cancel check of the order.
        virtual void armCancelCheck(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order,
                                    int milliseconds) = 0;
        // The cancel of the order, its answer bound to the logic.
        virtual void sendCancel(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) = 0;

    protected:
        ~Owner() {}
    };

    explicit CancelWatch(Owner& owner) : m_owner(owner) {}

    // A pushed order: its first check is armed when it is live, not cancelled and not yet watched.
    void watch(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, const char* function);
    // An order a restarted logic found in its task: a live one is watched as if placed in this
    // run, whatever cancel the last run had sent for it (nothing of that run answers it now).
    void takeUp(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, const char* function);
    // A check of a live order: cancelled when the market has left it (priced against the quote;
    // without a parameter or a quote it is only watched), checked again after its interval else.
    void check(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, const CCodeOrderParam* param,
               const OrderMap& orders, const boost::shared_ptr<CPriceData>& price, const char* function);
    // A cancel's answer; `sentFor` is the order the cancel was sent for (a refused cancel hands
    // back no record): a refusal is noted and the order checked again after the retry delay.
    void answered(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& sentFor, const IDataPtr& data,
                  const utils::YVError& error, const char* function);

    // The order's own error id, leaving out the one a refused cancel wrote.
    int orderError(const COrderInfo& order) const { return m_errors.orderError(order); }

private:
    void arm(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, const char* function);

    Owner& m_owner;
    // The orders whose first check has been armed: none is armed twice from a push.
    OrderMap m_watched;
    CancelErrorMemo m_errors;
};

}  // namespace zavodurez
