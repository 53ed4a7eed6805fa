#pragma once

#include "Dealcore/base/task/trade/CTrade.h"

namespace zavodurez {

class DEALCORE_EXPORT CWbrnOrdinaryTrade : public CWaitingTrade {
public:
    CWbrnOrdinaryTrade();
    // The common preparation of a script-placed order; empty for an empty order.
    COrderInfoPtr prepareOrder(COrderInfoPtr order);
};

class DEALCORE_EXPORT CWbrnBatchTrade : public CWaitingTrade {
public:
    CWbrnBatchTrade();
    COrderInfoPtr prepareOrder(COrderInfoPtr order);
};

}  // namespace zavodurez
