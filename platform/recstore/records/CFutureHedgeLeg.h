#pragma once
// CFutureHedgeLeg: one side of a futures hedge rule: account key, instrument key (zwStockKey of
// market and code), price type, fixed price, operation type and volume. Plain record; callers
// sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CFutureHedgeLeg_FIELDS(F)   \
    F(std::string, m_strAccountKey)    \
    F(std::string, m_strInstrumentKey) \
    F(int, m_ePriceType)               \
    F(double, m_dFixPrice)             \
    F(int, m_eOperationType)           \
    F(int, m_nNum)

class CFutureHedgeLeg : public IData {
    ZW_RECORD(CFutureHedgeLeg, IData, 20031, -1, ZW_CFutureHedgeLeg_FIELDS)
};
typedef boost::shared_ptr<CFutureHedgeLeg> CFutureHedgeLegPtr;

}  // namespace zavodurez
