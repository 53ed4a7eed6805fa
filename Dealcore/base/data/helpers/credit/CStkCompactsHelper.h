#pragma once
// Helpers of credit contracts (margin financing and securities lending). Free functions; no
// state. calcCompactBail changes the contract in place and tells the store of it (its credit
// copies read the contract again): the caller holds the account's lock.
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/rules/RecordStates.h"

namespace zavodurez {

class CAccountData;
class CStkCompacts;

// Recomputes the bail the contract occupies (m_dUsedBailBalance): the bail ratio times the
// pending part of the opening order with its frozen commission, plus the ratio times the
// dealt balance (a contract still being opened, status '5'), the owed balance (financing) or
// the owed volume at the latest price (lending). The commission counts 0 without a stock
// rate record. A contract of another type keeps its bail; empty pointers do nothing.
DEALCORE_EXPORT void calcCompactBail(boost::shared_ptr<CAccountData> account, boost::shared_ptr<CStkCompacts> compact);

}  // namespace zavodurez
