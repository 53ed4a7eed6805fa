#pragma once
// The script-driven trades: the task's script places the orders; the trade prepares each one
// handed to TaskImp::wbrnOrder and follows the task's order information until the target is
// dealt (one instrument) or every instrument of the basket is dealt or has failed.
//
// Each keeps its own copies of the pushed orders, taken under the task's mutex: the task goes
// on updating its records from the gateway's thread while the strand runs the handler.
#include <map>
#include <string>

#include "Dealcore/base/task/trade/CTrade.h"
#include "recstore/records/CCodeOrderParamList.h"

namespace zavodurez {

class DEALCORE_EXPORT CWbrnOrdinaryTrade : public CTrade, public boost::enable_shared_from_this<CWbrnOrdinaryTrade> {
public:
    CWbrnOrdinaryTrade();
    void init(IDataPtr param) override;
    void onOrderInfo(const IDataPtr& data);
    // The common preparation of a script-placed order; empty for an empty order. Takes no lock.
    COrderInfoPtr prepareOrder(const COrderInfoPtr& order);

    // For the tests and the host's views.
    OrderMap orders() const;

private:
    mutable utils::RankedMutex m_mutex;
    CCodeOrderParamPtr m_paramPtr;
    OrderMap m_mapOrders;
    // A resumed task runs init again; its handler stays registered.
    bool m_bSubscribed;
};

// Status of an instrument of the script-driven basket.
enum EWbrnInstrumentStatus { WBRN_PENDING = 0, WBRN_REACHED = 2, WBRN_FAILED = -1 };

class DEALCORE_EXPORT CWbrnBatchTrade : public CTrade, public boost::enable_shared_from_this<CWbrnBatchTrade> {
public:
    CWbrnBatchTrade();
    void init(IDataPtr param) override;
    void onOrderInfo(const IDataPtr& data);
    COrderInfoPtr prepareOrder(const COrderInfoPtr& order);

    // Account id, exchange and instrument joined: the basket's key of an instrument.
    static std::string instrumentKey(const CCodeOrderParam& entry);
    static std::string instrumentKey(const COrderInfo& order);

    // For the tests and the host's views.
    int unfinishedCount() const;
    // The instrument's status, or INVALID_INT when it is not in the basket.
    int instrumentStatus(const std::string& key) const;

private:
    int dealtVolume(const std::string& key) const;
    // Stops or completes the task once no instrument is pending.
    void endIfFinished(const boost::shared_ptr<TaskImp>& task);

    mutable utils::RankedMutex m_mutex;
    int m_nUnfinishedCount;
    CCodeOrderParamListPtr m_paramListPtr;
    std::map<std::string, OrderMap> m_mapOrders;
    std::map<std::string, CCodeOrderParam> m_mapParams;
    std::map<std::string, int> m_mapOrderStatus;
    bool m_bSubscribed;
};

}  // namespace zavodurez
