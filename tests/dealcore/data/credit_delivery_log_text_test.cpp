// Log texts of credit-account funds records and delivery query answers.
#include <string>

#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/accounts/CCreditAccountDetailHelper.h"
#include "Dealcore/base/data/helpers/deals/CStockQueryDeliveryRespHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/StockQueryDeliveryResp.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

// The expected text is compared as a whole, so label order, spacing and the closing ", ]" are all
// part of the contract. Changing one separator in getLogString breaks this test.
TEST(CreditAccountLogText, LabelsAndValuesInOrder) {
    EXPECT_EQ(CCreditAccountDetailHelper::getLogString(boost::shared_ptr<CCreditAccountDetail>()), "[]");
    boost::shared_ptr<CCreditAccountDetail> d(new CCreditAccountDetail());
    // A record that exists but has no m_accountInfo gives the same "[]" as a null pointer, so its
    // figures stay hidden until the account is set.
    EXPECT_EQ(CCreditAccountDetailHelper::getLogString(d), "[]");

    d->m_accountInfo = testkit::makeAccountInfo(3, "c01");
    // The stream's default precision keeps six significant digits, so 1234567.5 is logged as
    // 1.23457e+06 and can't be read back exactly from the text.
    d->m_dAvailable = 1234567.5;
    d->m_dAssureAsset = 2;
    d->m_dFinMarketValue = 0.125;
    // From this label on the spacing changes: "m_dSloMaxQuota= 7" has a space after the sign, and
    // the labels behind it have one on both sides.
    d->m_dSloMaxQuota = 7;
    d->m_dSloMarketValue = 9.5;
    // unset figures (DBL_MAX) print as the stream prints them
    EXPECT_EQ(CCreditAccountDetailHelper::getLogString(d),
              "[ account=c01, m_dAvailable=1.23457e+06, m_dAssureAsset=2, m_dEntrustAsset=1.79769e+308, "
              "m_dAssureEnbuyBalance=1.79769e+308, m_dFinEnbuyBalance=1.79769e+308, "
              "m_dSloEnrepaidBalance=1.79769e+308, m_dFinEnrepaidBalance=1.79769e+308, m_dFinMaxQuota=1.79769e+308, "
              "m_dFinEnableQuota=1.79769e+308, m_dFinUsedQuota=1.79769e+308, m_dFinUsedBail=1.79769e+308, "
              "m_dFinCompactBalance=1.79769e+308, m_dFinMarketValue=0.125, m_dSloMaxQuota= 7, "
              "m_dSloEnableQuota = 1.79769e+308, m_dSloUsedQuota = 1.79769e+308, m_dSloUsedBail = 1.79769e+308, "
              "m_dSloCompactBalance = 1.79769e+308, m_dSloMarketValue = 9.5, ]");
}

// Unlike the credit record, an answer without account info still prints its own fields and leaves
// the two account values empty.
TEST(DeliveryAnswerLogText, FieldsAndAccount) {
    EXPECT_EQ(CStockQueryDeliveryRespHelper::getLogString(boost::shared_ptr<StockQueryDeliveryResp>()), "[]");
    boost::shared_ptr<StockQueryDeliveryResp> r(new StockQueryDeliveryResp());
    r->exchangeName = "SSE";
    r->stockAccount = "A1";
    r->stockCode = "600000";
    r->stockName = "PF";
    r->bizAmount = 100;
    r->bizPrice = 10.5;
    r->bizBalance = 1050;
    r->bizNo = "B7";
    r->entrustNo = "E9";
    EXPECT_EQ(CStockQueryDeliveryRespHelper::getLogString(r),
              "[ exchangeName=SSE, stockAccount=A1, stockCode=600000, stockName=PF, bizAmount=100, bizPrice=10.5, "
              "bizBalance=1050, bizNo=B7, entrustNo=E9, m_accountInfo=, accountName= ]");
    // The m_accountInfo label shows the sub-account id: the expected text has "sub9", not the
    // account id "acc".
    r->m_accountInfo = testkit::makeAccountInfo(1, "acc");
    r->m_accountInfo->m_strAccountName = "Fund One";
    r->m_accountInfo->m_strSubAccountId = "sub9";
    EXPECT_EQ(CStockQueryDeliveryRespHelper::getLogString(r),
              "[ exchangeName=SSE, stockAccount=A1, stockCode=600000, stockName=PF, bizAmount=100, bizPrice=10.5, "
              "bizBalance=1050, bizNo=B7, entrustNo=E9, m_accountInfo=sub9, accountName=Fund One ]");
}

}  // namespace
}  // namespace zavodurez
