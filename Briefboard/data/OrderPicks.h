#pragma once
// Which records the submitted-order and feedback tabs show for an instruction: the order infos
// its tasks keep, and the broker's orders behind them (or, while no task is known at all, the
// orders of the first parameter's account, read at most every 10 seconds). No widgets.
#include <vector>

#include "recstore/IData.h"
#include "recstore/records/COrderCommand.h"

namespace KQ {

using zavodurez::COrderCommandPtr;

std::vector<zavodurez::IDataPtr> submittedOrderInfos(const COrderCommandPtr& command);

class FeedbackOrderPicker {
public:
    // The seconds between two fallback reads for one instruction.
    static constexpr int FALLBACK_INTERVAL = 10;

    // The orders to show now; false when nothing is to be redrawn (a fallback read held back).
    bool pick(const COrderCommandPtr& command, long long nowSeconds, std::vector<zavodurez::IDataPtr>& out);
    long long lastFallbackTime() const { return m_lastFallbackTime; }
    int lastCommandId() const { return m_lastCommandId; }

private:
    long long m_lastFallbackTime = 0;
    int m_lastCommandId = -1;
};

}  // namespace KQ
