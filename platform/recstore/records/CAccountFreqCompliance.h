#pragma once
// CAccountFreqCompliance: the order-frequency limits of an account, one item per market. Plain
// record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CAccountFreqItem.h"

namespace zavodurez {

#define ZW_CAccountFreqCompliance_FIELDS(F)             \
    F(std::vector<CAccountFreqItemPtr>, m_vecFreqItems)

class CAccountFreqCompliance : public IData {
    ZW_RECORD(CAccountFreqCompliance, IData, 20002, -1, ZW_CAccountFreqCompliance_FIELDS)
};
typedef boost::shared_ptr<CAccountFreqCompliance> CAccountFreqCompliancePtr;

}  // namespace zavodurez
