/*
 * Declares a CWaitingTrade that adds only a default constructor, overriding nothing.
 */
#pragma once

#include "Dealcore/base/task/trade/CTrade.h"

namespace zavodurez {

class DEALCORE_EXPORT CBatchOrdinaryTrade : public CWaitingTrade {
public:
    CBatchOrdinaryTrade();
};

}  // namespace zavodurez
