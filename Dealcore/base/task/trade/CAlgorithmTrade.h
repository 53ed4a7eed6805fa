#pragma once

#include "Dealcore/base/task/trade/CTrade.h"
#include "Dealcore/base/task/trade/CancelWatch.h"

namespace zavodurez {

// One instrument in order cycles on one repeating timer, once the last price reaches the
// trigger: each cycle lets algorithmTrade send at most one order; live orders are watched and
// cancelled when the market leaves them, failed cancels retried, ended remainders re-ordered.
// Restarted, it takes up its task's orders as they are: a live one is watched, an ended one's
// remainder goes out with the first cycle (unless it was re-ordered before the restart).
class DEALCORE_EXPORT CAlgorithmTrade : public CTrade,
                                        public boost::enable_shared_from_this<CAlgorithmTrade>,
                                        private CancelWatch::Owner {
public:
    CAlgorithmTrade();
    void init(IDataPtr param) override;
    void onPriceData(const boost::shared_ptr<CPriceData>& price);
    void onOrderInfo(const IDataPtr& data);
    // One order cycle.
    void onTimer();
    void onOrderCallback(const IDataPtr& data, const utils::YVError& error);
    void onCancelTimer(const COrderInfoPtr& order);
    // `order` is the order the cancel was sent for: a refused cancel hands back no record.
    void onCancelCallback(const COrderInfoPtr& order, const IDataPtr& data, const utils::YVError& error);
    std::string paramTag() const;

    // For the tests and the host's views.
    bool isTriggered() const;
    OrderMap orders() const;

private:
    void logInfo(const char* function, const std::string& text) const;
    void logError(const char* function, const std::string& text) const;
    bool checkParam(const boost::shared_ptr<TaskImp>& task, const char* function);
    // Orders the unfilled rest of an ended order once (not while the task is paused).
    void reorderEnded(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order);
    // The remainders a pause left: ended orders not yet dealt with.
    void reorderDeferred(const boost::shared_ptr<TaskImp>& task);
    void logCancelWatch(int level, const char* function, const COrderInfoPtr& order,
                        const std::string& line) const override;
    void armCancelCheck(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, int milliseconds) override;
    void sendCancel(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) override;

    mutable utils::RankedMutex m_mutex;
    bool m_bTriggered;
    // The handlers and the cycle's timer are set up once; a resume's init finds them in place.
    bool m_bStarted;
    OrderMap m_orderInfos;
    CCodeOrderParamPtr m_paramPtr;
    boost::shared_ptr<CPriceData> m_priceData;
    CancelWatch m_cancelWatch;
};

}  // namespace zavodurez
