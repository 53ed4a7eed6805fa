#pragma once
// CFutureHedgeParam: a futures hedge rule: its two legs and the one hedge flag of both. Plain
// record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CFutureHedgeLeg.h"

namespace zavodurez {

#define ZW_CFutureHedgeParam_FIELDS(F) \
    F(CFutureHedgeLegPtr, m_leg1)      \
    F(CFutureHedgeLegPtr, m_leg2)      \
    F(int, m_nHedgeFlag)

class CFutureHedgeParam : public IData {
    ZW_RECORD(CFutureHedgeParam, IData, 20030, -1, ZW_CFutureHedgeParam_FIELDS)
};
typedef boost::shared_ptr<CFutureHedgeParam> CFutureHedgeParamPtr;

}  // namespace zavodurez
