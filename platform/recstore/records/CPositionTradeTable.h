#pragma once
// CPositionTradeTable: the day's structured-fund and trading counters of one code.
// Plain record. Key: m_strKey (market text directly followed by the code).
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CPositionTradeTable_FIELDS(F)      \
    F(std::string, m_strKey)                  \
    F(bool, m_bIsMainCode)                    \
    F(int, m_nInitCanUseVolume)               \
    F(int, m_nTypeOFrozenVolume)              \
    F(int, m_nExtraVolume)                    \
    F(int, m_nBuyOrderVolume)                 \
    F(int, m_nSellFrozenVolume)               \
    F(int, m_nSplitFrozenVolume)              \
    F(int, m_nMergeFrozenVolume)              \
    F(int, m_nBuyVolume)                      \
    F(int, m_nSellVolume)                     \
    F(int, m_nSplitVolume)                    \
    F(int, m_nMergeVolume)

class CPositionTradeTable : public IData {
    ZW_RECORD(CPositionTradeTable, IData, 661, -1, ZW_CPositionTradeTable_FIELDS)
public:
    std::string getKey() const override { return m_strKey; }
    static std::string genKey(const std::string& exchangeId, const std::string& instrumentId) {
        return exchangeId + instrumentId;
    }
};
typedef boost::shared_ptr<CPositionTradeTable> CPositionTradeTablePtr;

}  // namespace zavodurez
