#include "Dealcore/base/task/trade/CBatchAlgorithmTrade.h"

#include "recstore/records/CCodeOrderParamList.h"

namespace zavodurez {

CBatchAlgorithmTrade::CBatchAlgorithmTrade()
    : CWaitingTrade(TRADE_KIND_BATCH, CCodeOrderParamList::TYPE_ID, "zavodurez::CBatchAlgorithmTrade::init") {}

}  // namespace zavodurez
