#pragma once

#include "Dealcore/base/task/trade/CTrade.h"

namespace zavodurez {

class DEALCORE_EXPORT CBatchAlgorithmTrade : public CWaitingTrade {
public:
    CBatchAlgorithmTrade();
};

}  // namespace zavodurez
