// Order records built from order information: the reported, untraded order and the three
// broker-coded replies.
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "recstore/RecordCodes.h"
#include "recstore/TypeManager.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/HGTQueryOrderResp.h"
#include "recstore/records/OrderResp.h"
#include "recstore/records/StockOptionQueryOrderResp.h"
#include "recstore/records/StockPushOrderResp.h"
#include "kit/store/StoreFixture.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace {

// Complete input for the tests below: a closing sale of 7 at 10.5 with a reply object and an
// account. Tests start from this record and then take away or change single parts.
COrderInfoPtr sellInfo(const CAccountInfoPtr& account) {
    COrderInfoPtr info = boost::make_shared<COrderInfo>();
    info->m_accountInfo = account;
    info->m_orderResp = boost::make_shared<OrderResp>();
    info->m_orderResp->m_strOrderRef = "ref-1";
    info->m_orderResp->m_strReplyRef = "reply-1";
    info->m_strExchangeId = "SH";
    info->m_strProductId = "STK";
    info->m_strInstrumentId = "600000";
    info->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
    info->m_eOperationType = 19;
    info->m_dPrice = 10.5;
    info->m_nDirection = ENTRUST_SELL;
    info->m_nOffsetFlag = OFFSET_CLOSE;
    info->m_nHedgeFlag = HEDGE_SPECULATION;
    info->m_nOrderNum = 7;
    // The time is held as seconds in a double and the builders turn it back: 93005 comes out as
    // the text 09:30:05 in the order and as the number 93005 in the replies. It is written without
    // a leading zero because C++ would read that as an octal literal.
    info->m_dOrderTime = static_cast<double>(utils::d8_datetimeToSecond(20260105, 93005));
    info->m_eCoveredFlag = '2';
    info->m_zwTag = boost::make_shared<CZwOrderTag>();
    return info;
}

TEST(OrderFromInfoTest, OrderRecordIsReportedAndUntraded) {
    COrderInfoPtr info = sellInfo(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "acc"));
    COrderDetailPtr order = COrderDetailHelper::getOrderDetailByOrderInfo(info);
    ASSERT_TRUE(order);
    // The input says ENTRUST_SELL, yet the order record is expected to hold ENTRUST_BUY; that this
    // is a sale shows in the offset flag, which is kept as OFFSET_CLOSE.
    EXPECT_EQ(ENTRUST_BUY, order->m_nDirection);
    EXPECT_EQ(OFFSET_CLOSE, order->m_nOffsetFlag);
    EXPECT_EQ(7, order->m_nVolumeTotalOriginal);
    EXPECT_EQ(7, order->m_nVolumeTotal);
    EXPECT_EQ(0, order->m_nVolumeTraded);
    EXPECT_EQ(ENTRUST_STATUS_REPORTED, order->m_nOrderStatus);
    EXPECT_EQ(SECONDARY_STATUS_FROM_ORDER_INFO, order->m_nSecondaryStatus);
    EXPECT_EQ("ref-1", order->m_strOrderRef);
    EXPECT_EQ("", order->m_strOrderSysID);
    EXPECT_DOUBLE_EQ(10.5, order->m_dLimitPrice);
    // Compares the pointers, so the order must share the tag object of the order information; an
    // equal copy would fail.
    EXPECT_EQ(info->m_zwTag, order->m_orderTag);
    EXPECT_EQ("09:30:05", order->m_strOrderTime);
}

class OrderRespFromInfoTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_STOCK, "stk-resp");
    }
    CAccountDataPtr m_store;
};

// The reply object, the store, the account and the order information itself are taken away in
// turn. The answer is an empty pointer, so callers have to check the result before using it.
TEST_F(OrderRespFromInfoTest, MissingInputsGiveNoRecord) {
    COrderInfoPtr info = sellInfo(m_store->getAccountInfo());
    info->m_orderResp.reset();
    EXPECT_FALSE(COrderDetailHelper::getOrderDetailByOrderInfo(info));
    EXPECT_FALSE(COrderDetailHelper::getOrderRespByOrderInfo(info, m_store));
    EXPECT_FALSE(COrderDetailHelper::getStockOptionOrderRespByOrderInfo(info, m_store));
    EXPECT_FALSE(COrderDetailHelper::getHGTOrderRespByOrderInfo(info, m_store));
    // A fresh record with its reply intact, so that the null store is the sole reason for the
    // empty result.
    COrderInfoPtr withReply = sellInfo(m_store->getAccountInfo());
    EXPECT_FALSE(COrderDetailHelper::getOrderRespByOrderInfo(withReply, CAccountDataPtr()));
    withReply->m_accountInfo.reset();
    EXPECT_FALSE(COrderDetailHelper::getOrderDetailByOrderInfo(withReply));
    EXPECT_FALSE(COrderDetailHelper::getOrderDetailByOrderInfo(COrderInfoPtr()));
}

TEST_F(OrderRespFromInfoTest, StockPushRecordInTheBrokersCoding) {
    COrderInfoPtr info = sellInfo(m_store->getAccountInfo());
    boost::shared_ptr<StockPushOrderResp> resp = COrderDetailHelper::getOrderRespByOrderInfo(info, m_store);
    ASSERT_TRUE(resp);
    EXPECT_TRUE(resp->m_bSuccess);
    EXPECT_EQ("reply-1", resp->m_strReplyRef);
    EXPECT_EQ("ref-1", resp->m_strOrderRef);
    EXPECT_EQ("1", resp->m_strExchangeType);
    EXPECT_EQ("600000", resp->m_strStockCode);
    EXPECT_EQ("2", resp->m_strEntrustBS);
    EXPECT_EQ("卖出", resp->m_strEntrustBSName);
    EXPECT_EQ(TypeManager::instance()->getEnumItemName("zavodurez::EBrokerPriceType", BROKER_PRICE_LIMIT, 1),
              resp->m_strEntrustPropName);
    EXPECT_DOUBLE_EQ(7.0, resp->m_dEntrustAmount);
    EXPECT_DOUBLE_EQ(10.5, resp->m_dEntrustPrice);
    EXPECT_EQ(93005, resp->m_nEntrustTime);
    EXPECT_EQ("2", resp->m_strEntrustStatus);
    EXPECT_EQ("已报", resp->m_strEntrustStatusName);

    // The direction stays ENTRUST_SELL while the offset flag changes, so '0' giving the buying
    // name shows that the name follows the offset flag. 'B' and 'Q' give an empty name but still a
    // record.
    struct Case {
        int offset;
        const char* name;
    } cases[] = {{'0', "买入"}, {'6', "卖出"}, {'B', ""}, {'Q', ""}};
    for (const Case& c : cases) {
        info->m_nOffsetFlag = c.offset;
        EXPECT_EQ(c.name, COrderDetailHelper::getOrderRespByOrderInfo(info, m_store)->m_strEntrustBSName)
            << static_cast<char>(c.offset);
    }
}

TEST_F(OrderRespFromInfoTest, OptionRecordCodesDirectionAndCoveredFlag) {
    COrderInfoPtr info = sellInfo(m_store->getAccountInfo());
    boost::shared_ptr<StockOptionQueryOrderResp> resp = COrderDetailHelper::getStockOptionOrderRespByOrderInfo(info, m_store);
    ASSERT_TRUE(resp);
    // The same closing sale is coded "1" here but "2" in the stock push record, so the two codings
    // cannot be shared, although the Chinese name is the same.
    EXPECT_EQ("1", resp->m_strEntrustBS);
    EXPECT_EQ("卖出", resp->m_strEntrustBSName);
    EXPECT_EQ("1", resp->m_strOffsetFlag);
    EXPECT_EQ("0", resp->m_strCoveredFlag);
    EXPECT_EQ("0", resp->m_strEntrustType);
    EXPECT_EQ(7, resp->m_nEntrustAmount);
    EXPECT_EQ(93005, resp->m_nEntrustTime);
    EXPECT_EQ("已报", resp->m_strEntrustStatusName);
    // Two independent inputs change before one rebuild: the covered flag moves from "0" to "1",
    // and operation 40 instead of 19 moves the entrust type from "0" to "2".
    info->m_eCoveredFlag = COVERED_YES;
    info->m_eOperationType = 40;
    resp = COrderDetailHelper::getStockOptionOrderRespByOrderInfo(info, m_store);
    EXPECT_EQ("1", resp->m_strCoveredFlag);
    EXPECT_EQ("2", resp->m_strEntrustType);
}

TEST_F(OrderRespFromInfoTest, StockConnectRecordCarriesNameWhenKnown) {
    COrderInfoPtr info = sellInfo(m_store->getAccountInfo());
    info->m_strExchangeId = "HGT";
    info->m_strInstrumentId = "00700";
    boost::shared_ptr<HGTQueryOrderResp> resp = COrderDetailHelper::getHGTOrderRespByOrderInfo(info, m_store);
    ASSERT_TRUE(resp);
    EXPECT_EQ("reply-1", resp->m_strReplyRef);
    EXPECT_EQ("00700", resp->m_strStockCode);
    EXPECT_EQ(7, resp->m_nEntrustAmount);
    EXPECT_EQ("2", resp->m_strEntrustStatus);
    // This test installs no instrument detail, so the name stays empty; an unknown name must not
    // suppress the record.
    EXPECT_EQ("", resp->m_strStockName);
}

}  // namespace
}  // namespace zavodurez
