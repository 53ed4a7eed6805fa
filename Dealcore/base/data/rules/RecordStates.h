#pragma once
// When an order or a credit contract has reached its last state: read by the store's figures as
// much as by the record helpers. No state; any thread.
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class COrderDetail;
class COrderInfo;
class CStkCompacts;

// Final stock order states: '5', '6', '8', '9'.
DEALCORE_EXPORT bool isFinalOrderStatus(int status);
// The two cancelled states.
DEALCORE_EXPORT bool isCancelledOrderStatus(int status);
// The order information has a completion time.
DEALCORE_EXPORT bool orderCompleted(const COrderInfo& info);
// The order is in a final state for its account's type; never without an account.
DEALCORE_EXPORT bool orderCompleted(const COrderDetail& order);
// The contract is closed (status '3' or '4'); false for an empty pointer.
DEALCORE_EXPORT bool isClosedCompact(boost::shared_ptr<CStkCompacts> compact);

}  // namespace zavodurez
