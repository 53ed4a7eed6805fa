#include "Dealcore/base/task/trade/CWbrnTrades.h"

#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/records/CCodeOrderParamList.h"

namespace zavodurez {

CWbrnOrdinaryTrade::CWbrnOrdinaryTrade()
    : CWaitingTrade(TRADE_KIND_WBRN_ORDINARY, CCodeOrderParam::TYPE_ID, "zavodurez::CWbrnOrdinaryTrade::init") {}
CWbrnBatchTrade::CWbrnBatchTrade()
    : CWaitingTrade(TRADE_KIND_WBRN_BATCH, CCodeOrderParamList::TYPE_ID, "zavodurez::CWbrnBatchTrade::init") {}

COrderInfoPtr CWbrnOrdinaryTrade::prepareOrder(COrderInfoPtr order) { return prepareScriptOrder(order); }

COrderInfoPtr CWbrnBatchTrade::prepareOrder(COrderInfoPtr order) { return prepareScriptOrder(order); }

}  // namespace zavodurez
