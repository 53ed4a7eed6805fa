#pragma once
// CFutureHedgeParamPair: a futures hedge instruction's parameters: the first rule, the second
// rule with its flag (when set, legs 3 and 4 follow the second rule), the legs' accounts and
// volumes, the odd-volume factor, the reverse and priority flags. Plain record; callers sharing
// one hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CFutureHedgeParam.h"

namespace zavodurez {

#define ZW_CFutureHedgeParamPair_FIELDS(F) \
    F(CFutureHedgeParamPtr, m_rule1)       \
    F(CFutureHedgeParamPtr, m_rule2)       \
    F(bool, m_bSecondRule)                 \
    F(std::string, m_strAccountId1)        \
    F(std::string, m_strAccountId2)        \
    F(int, m_nVolume1)                     \
    F(int, m_nVolume2)                     \
    F(int, m_nOddVolumeFactor)             \
    F(bool, m_bEnableReverse)              \
    F(bool, m_bPriority1)

class CFutureHedgeParamPair : public IData {
    ZW_RECORD(CFutureHedgeParamPair, IData, 20032, -1, ZW_CFutureHedgeParamPair_FIELDS)
};
typedef boost::shared_ptr<CFutureHedgeParamPair> CFutureHedgeParamPairPtr;

}  // namespace zavodurez
