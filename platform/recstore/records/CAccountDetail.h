#pragma once
// CAccountDetail: the funds record of one account (balance, available, margins, values of
// the holdings, the day's money movements). Plain record; the account store holds it under
// its lock, the status text also under IData::Lock. Key: the account key ("" without one).
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CAccountDetail_FIELDS(F)          \
    F(CAccountInfoPtr, m_accountInfo)        \
    F(double, m_dBalance)                    \
    F(double, m_dPreBalance)                 \
    F(double, m_dAvailable)                  \
    F(double, m_dAssureAsset)                \
    F(double, m_dEntrustAsset)               \
    F(double, m_dFrozenMargin)               \
    F(double, m_dCurrMargin)                 \
    F(double, m_dFrozenCommission)           \
    F(double, m_dSubscribFee)                \
    F(double, m_dFrozenCash)                 \
    F(double, m_dCommission)                 \
    F(double, m_dCloseProfit)                \
    F(double, m_dCloseProfitBase)            \
    F(double, m_dPositionProfit)             \
    F(double, m_dInstrumentValue)            \
    F(double, m_dRateInstrumentValue)        \
    F(double, m_dStockValue)                 \
    F(double, m_dBondValue)                  \
    F(double, m_dFundValue)                  \
    F(double, m_dRepoValue)                  \
    F(double, m_dLongValue)                  \
    F(double, m_dShortValue)                 \
    F(double, m_dNetValue)                   \
    F(double, m_dDeposit)                    \
    F(double, m_dWithdraw)                   \
    F(double, m_dPreCredit)                  \
    F(double, m_dPreMortgage)                \
    F(double, m_dRepurchaseBalance)          \
    F(double, m_dCredit)                     \
    F(double, m_dAssetBalance)               \
    F(double, m_dWithdrawQuota)              \
    F(double, m_dTotalDebt)                  \
    F(double, m_dRisk)                       \
    F(double, m_dRiskDegree)                 \
    F(double, m_dInitFunds)                  \
    F(std::string, m_strStatusMsg)           \
    F(std::string, m_strConfigText)          \
    F(std::string, m_strTradingDay)          \
    F(double, m_dNetAdjust)                  \
    F(double, m_dIncrease)                   \
    F(double, m_dDecrease)                   \
    F(double, m_dFtRollAmount)

class CAccountDetail : public IData {
    ZW_RECORD(CAccountDetail, IData, 543, -1, ZW_CAccountDetail_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account);
};
typedef boost::shared_ptr<CAccountDetail> CAccountDetailPtr;

}  // namespace zavodurez
