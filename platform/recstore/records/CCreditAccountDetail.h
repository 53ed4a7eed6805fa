/*
 * Extends the general funds record with margin-trading figures, so code holding a CAccountDetail
 * pointer can also hold a credit account's funds. The added members come from one field list,
 * which the record macro takes both here and in the source file.
 */
#pragma once
// CCreditAccountDetail: the funds record of a credit (margin trading) account: every
// CAccountDetail member plus the financing and securities-lending figures. Filed under 543
// with the CAccountDetail key.
#include "recstore/RecordFamily.h"
#include "recstore/records/CAccountDetail.h"

namespace zavodurez {

// Lists only what is added to CAccountDetail; a member of the base repeated here would hide the
// inherited one, and code using a base pointer would not see its value.
#define ZW_CCreditAccountDetail_FIELDS(F)     \
    F(double, m_dAssureEnbuyBalance)          \
    F(double, m_dFinEnbuyBalance)             \
    F(double, m_dSloEnrepaidBalance)          \
    F(double, m_dFinEnrepaidBalance)          \
    F(double, m_dFinMaxQuota)                 \
    F(double, m_dFinEnableQuota)              \
    F(double, m_dFinUsedQuota)                \
    F(double, m_dFinUsedBail)                 \
    F(double, m_dFinCompactBalance)           \
    F(double, m_dFinMarketValue)              \
    F(double, m_dSloMaxQuota)                 \
    F(double, m_dSloEnableQuota)              \
    F(double, m_dSloUsedQuota)                \
    F(double, m_dSloUsedBail)                 \
    F(double, m_dSloCompactBalance)           \
    F(double, m_dSloMarketValue)              \
    F(double, m_dGuaranteeRatio)              \
    F(double, m_dEnableBailBalance)           \
    F(double, m_dUsedBail)                    \
    F(double, m_dFinCompactFare)              \
    F(double, m_dFinCompactInterest)          \
    F(double, m_dFinProfit)                   \
    F(double, m_dSloCompactFare)              \
    F(double, m_dSloCompactInterest)          \
    F(double, m_dSloProfit)                   \
    F(double, m_dOtherDebt)                   \
    F(double, m_dOtherBail)                   \
    F(double, m_dFinSubjectValue)             \
    F(double, m_dFinEnableBalance)            \
    F(double, m_dSloOrderFrozen)              \
    F(double, m_dSloOrderCommission)          \
    F(double, m_dCreditExtra1)                \
    F(double, m_dCreditExtra2)                \
    F(double, m_dCreditExtra3)                \
    F(double, m_dCreditExtra4)

class CCreditAccountDetail : public CAccountDetail {
    // The first number, 10543, is this class's own, while 543 is the one it is filed under.
    // CFtAccountDetail pairs 20543 with the same 543, so 543 alone does not tell the two kinds
    // apart.
    ZW_RECORD(CCreditAccountDetail, CAccountDetail, 10543, 543, ZW_CCreditAccountDetail_FIELDS)
    ZW_CREDIT_RECORD
};
typedef boost::shared_ptr<CCreditAccountDetail> CCreditAccountDetailPtr;

}  // namespace zavodurez
