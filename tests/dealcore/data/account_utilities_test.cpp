// Market of a broker exchange type, platform of a platform id, order-information key parts and
// the copy of a delivery answer.
#include <string>

#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/orders/COrderInfoHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/StockQueryDeliveryResp.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

TEST(AccountUtilities, MarketOfExchangeType) {
    // Case matters: "D" is SH and "d" gives nothing. "12" answers as "1" does, so the second
    // character does not change the result. An unknown code gives an empty market, not an error.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"1", "SH"}, {"D", "SH"}, {"2", "SZ"}, {"H", "SZ"}, {"8", "SZ"}, {"9", ""}, {"12", "SH"}, {"d", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DataHelper::getMarketByExchangeType(c.first), c.second) << c.first;
}

TEST(AccountUtilities, PlatformOfPlatformId) {
    // The range from 60000 to 69999 includes both ends and gives 24001. The ids just outside it,
    // zero and a negative id all give 10000.
    const std::pair<int, int> cases[] = {{60000, 24001}, {69999, 24001}, {59999, 10000},
                                         {70000, 10000}, {-60000, 10000}, {0, 10000}};
    for (const auto& c : cases) EXPECT_EQ(DataHelper::getPlatFormId(c.first), c.second) << c.first;
}

TEST(AccountUtilities, OrderInfoKeyParts) {
    // Four pieces are needed, and both "____" and "_" separate them. The outputs are piece one,
    // piece four and the first three joined again by four underscores, even when the key used
    // single ones. A piece that is no number reads as 0. The underscore inside "a_c" splits it and
    // makes five pieces.
    struct Case {
        const char* key;
        int first, last;
        const char* head;
    } cases[] = {
        {"3____acc____7____99", 3, 99, "3____acc____7"},
        {"3_acc_7_99", 3, 99, "3____acc____7"},
        {"x____acc____7____y", 0, 0, "x____acc____7"},
        // five pieces: outputs unchanged
        {"3____a_c____7____99", -5, -6, "keep"},
        {"3____acc____7", -5, -6, "keep"},
    };
    for (const auto& c : cases) {
        // Start values that no accepted key here produces, so a rejected key is seen to leave all
        // three outputs alone.
        int first = -5, last = -6;
        std::string head = "keep";
        COrderInfoHelper::getKeyInfos(c.key, first, last, head);
        EXPECT_EQ(first, c.first) << c.key;
        EXPECT_EQ(last, c.last) << c.key;
        EXPECT_EQ(head, c.head) << c.key;
    }
}

TEST(AccountUtilities, DeliveryCopyLeavesOutTheExchangeName) {
    boost::shared_ptr<StockQueryDeliveryResp> s(new StockQueryDeliveryResp());
    s->m_nInitDate = 20240105;
    s->m_nSerialNo = 12;
    s->m_strBusinessName = "buy";
    s->exchangeName = "SSE";
    s->stockAccount = "A1";
    s->stockCode = "600000";
    s->stockName = "PF";
    s->m_strEntrustBS = "1";
    s->m_strMoneyType = "0";
    s->bizAmount = 100;
    s->bizPrice = 10.5;
    s->bizBalance = 1050;
    s->m_dFareBalance = 5;
    s->m_dStampTax = 1;
    s->m_dTransferFee = 0.1;
    s->m_dOtherFee = 0.2;
    s->m_dPostBalance = 9000;
    s->bizNo = "B7";
    s->entrustNo = "E9";
    s->m_accountInfo = testkit::makeAccountInfo(1, "acc");

    boost::shared_ptr<StockQueryDeliveryResp> c = DataHelper::copyStockQueryDeliveryResp(s);
    ASSERT_NE(c, s);
    EXPECT_EQ(c->exchangeName, StockQueryDeliveryResp().exchangeName);
    // Levels the one field that is allowed to differ, so comparing the BSON texts covers the rest
    // at once.
    s->exchangeName = c->exchangeName;
    // every other field, the account information shared
    EXPECT_EQ(c->toBson().toString(), s->toBson().toString());
    // Compares pointers: both records refer to the same account object, so a change to it shows in
    // both.
    EXPECT_EQ(c->m_accountInfo, s->m_accountInfo);
}

}  // namespace
}  // namespace zavodurez
