#include "recstore/records/CAccountFreqCompliance.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAccountFreqCompliance, ZW_CAccountFreqCompliance_FIELDS)

}  // namespace zavodurez
