#pragma once
// CFtCombProductPair: two futures codes and the direction restriction of their combination. Value
// record, copied freely; no lock of its own.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CFtCombProductPair_FIELDS(F) \
    F(std::string, m_strCode1)          \
    F(std::string, m_strCode2)          \
    F(int, m_eRestriction)

class CFtCombProductPair : public IData {
    ZW_RECORD(CFtCombProductPair, IData, 20026, -1, ZW_CFtCombProductPair_FIELDS)
};
typedef boost::shared_ptr<CFtCombProductPair> CFtCombProductPairPtr;

}  // namespace zavodurez
