#include "Dealcore/base/data/CStkCompactsHelper.h"

#include "recstore/records/CStkCompacts.h"

namespace zavodurez {

bool isClosedCompact(boost::shared_ptr<CStkCompacts> compact) {
    return compact && (compact->m_eCompactStatus == '3' || compact->m_eCompactStatus == '4');
}

}  // namespace zavodurez
