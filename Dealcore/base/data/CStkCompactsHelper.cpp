#include "Dealcore/base/data/CStkCompactsHelper.h"

#include "recstore/RecordCodes.h"
#include "recstore/records/CStkCompacts.h"

namespace zavodurez {

bool isClosedCompact(boost::shared_ptr<CStkCompacts> compact) {
    return compact && (compact->m_eCompactStatus == COMPACT_STATUS_CLOSED || compact->m_eCompactStatus == COMPACT_STATUS_CLOSED_BROKER);
}

}  // namespace zavodurez
