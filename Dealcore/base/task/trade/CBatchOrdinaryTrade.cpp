/*
 * Constructs the base CWaitingTrade with the batch trade kind, its parameter record's type id and
 * a label.
 */
#include "Dealcore/base/task/trade/CBatchOrdinaryTrade.h"

#include "recstore/records/CCodeOrderParamList.h"

namespace zavodurez {

CBatchOrdinaryTrade::CBatchOrdinaryTrade()
    : CWaitingTrade(TRADE_KIND_BATCH, CCodeOrderParamList::TYPE_ID, "zavodurez::CBatchOrdinaryTrade::init") {}

}  // namespace zavodurez
