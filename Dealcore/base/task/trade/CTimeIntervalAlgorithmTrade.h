#pragma once

#include "Dealcore/base/task/trade/CTrade.h"

namespace zavodurez {

class DEALCORE_EXPORT CTimeIntervalAlgorithmTrade : public CWaitingTrade {
public:
    CTimeIntervalAlgorithmTrade();
};

}  // namespace zavodurez
