#pragma once
// The trade logics a callback task may be handed. Their trading is built elsewhere; here each
// is a CTrade of its own class, so that the task centre's choice can be told apart, with what
// the callback logic needs of them: the kind, the parameter record type, init and the task.
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"
#include "recstore/records/COrderInfo.h"

namespace zavodurez {

class TaskImp;

// Trade kinds the callback logic tells apart (the script-placed orders' trades).
enum ETradeKind {
    TRADE_KIND_OTHER = 0,
    TRADE_KIND_WBRN_ORDINARY = 3,
    TRADE_KIND_WBRN_BATCH = 4,
};

class DEALCORE_EXPORT CTrade {
public:
    // paramType: the record type of the trade's parameters (532, 533), -1 for none.
    explicit CTrade(int kind = TRADE_KIND_OTHER, int paramType = -1) : m_nTradeKind(kind), m_nParamType(paramType) {}
    virtual ~CTrade();
    // Starts the trade with its parameter record (may be empty); it then drives the task.
    virtual void init(IDataPtr param);
    virtual void setTaskImp(const boost::weak_ptr<TaskImp>& task);

    int getTradeKind() const { return m_nTradeKind; }
    int getParamType() const { return m_nParamType; }

protected:
    int m_nTradeKind;
    int m_nParamType;
    boost::weak_ptr<TaskImp> m_task;
};

class DEALCORE_EXPORT COrdinaryTrade : public CTrade {};
class DEALCORE_EXPORT CAlgorithmTrade : public CTrade {};
class DEALCORE_EXPORT CBatchOrdinaryTrade : public CTrade {};
class DEALCORE_EXPORT CBatchAlgorithmTrade : public CTrade {};

class DEALCORE_EXPORT CWbrnOrdinaryTrade : public CTrade {
public:
    CWbrnOrdinaryTrade() : CTrade(TRADE_KIND_WBRN_ORDINARY) {}
    // The common preparation of a script-placed order; empty for an empty order.
    COrderInfoPtr prepareOrder(COrderInfoPtr order);
};

class DEALCORE_EXPORT CWbrnBatchTrade : public CTrade {
public:
    CWbrnBatchTrade() : CTrade(TRADE_KIND_WBRN_BATCH) {}
    COrderInfoPtr prepareOrder(COrderInfoPtr order);
};

class DEALCORE_EXPORT CTimeIntervalAlgorithmTrade : public CTrade {};

typedef boost::shared_ptr<CTrade> CTradePtr;

}  // namespace zavodurez
