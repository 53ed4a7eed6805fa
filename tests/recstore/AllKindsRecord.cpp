/*
 * Implements the two test records from the header's field lists.
 */
#include "AllKindsRecord.h"

namespace zavodurez {

ZW_RECORD_IMPL(CTestAllKinds, ZW_CTestAllKinds_FIELDS)
ZW_RECORD_IMPL(CTestAllKindsChild, ZW_CTestAllKindsChild_FIELDS)

}  // namespace zavodurez
