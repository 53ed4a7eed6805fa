#include "Dealcore/base/task/trade/CTimeIntervalAlgorithmTrade.h"

#include "recstore/records/CCodeOrderParamList.h"

namespace zavodurez {

CTimeIntervalAlgorithmTrade::CTimeIntervalAlgorithmTrade()
    : CWaitingTrade(TRADE_KIND_TIME_INTERVAL, CCodeOrderParam::TYPE_ID,
                    "zavodurez::CTimeIntervalAlgorithmTrade::init") {}

}  // namespace zavodurez
