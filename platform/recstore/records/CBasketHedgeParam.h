#pragma once
// CBasketHedgeParam: how a basket instruction hedges with futures: kind (0 by ratio of basket
// value, 1 by value per contract, 2 fixed count, -1 none), the contract, account and order
// settings of the futures order. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CBasketHedgeParam_FIELDS(F) \
    F(bool, m_bEnabled)                \
    F(int, m_nHedgeKind, -1)           \
    F(std::string, m_strExchangeID)    \
    F(std::string, m_strInstrumentID)  \
    F(CAccountInfoPtr, m_accountInfo)  \
    F(int, m_eOperationType)           \
    F(int, m_ePriceType)               \
    F(int, m_nHedgeFlag)               \
    F(double, m_dRatio)                \
    F(double, m_dAmountPerContract)    \
    F(int, m_nContractCount)

class CBasketHedgeParam : public IData {
    ZW_RECORD(CBasketHedgeParam, IData, 20009, -1, ZW_CBasketHedgeParam_FIELDS)
};
typedef boost::shared_ptr<CBasketHedgeParam> CBasketHedgeParamPtr;

}  // namespace zavodurez
