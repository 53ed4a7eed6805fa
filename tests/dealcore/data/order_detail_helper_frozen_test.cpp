#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/COrderInfo.h"
#include "support/records/RecordBuilders.h"
#include "kit/store/StoreFixture.h"
#include "support/records/FeeBuilders.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

// A futures account with fee records for IF2601 (multiple 300, limits 4200/3400, settlement
// 3800) and the DCE legs a1601 / a1605 (multiple 10).
class FrozenAmounts : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_FUTURE, "Z1");
        m_account = m_store->getAccountInfo();
        m_fee = makeFeeWithRates(m_account, makeContract("IF", "IF2601", 300, 4200.0, 3400.0, 3800.0));
        m_store->setData(m_fee);
        m_store->setData(makeFeeWithRates(m_account, makeContract("DF", "a1605", 10, 4100.0, 3100.0, 3600.0)));
    }

    // A live order of the store: placed 10, nothing traded, `volume` still working.
    COrderDetailPtr liveOrder(int direction, int offset, int volume = 2, const std::string& code = "IF2601",
                              const std::string& market = "IF") {
        COrderDetailPtr o = makeOrder(m_account, "r" + std::to_string(++m_nRef), "", market, code);
        o->m_nDirection = direction;
        o->m_nOffsetFlag = offset;
        o->m_nHedgeFlag = HEDGE_SPECULATION;
        o->m_dLimitPrice = 3900.0;
        o->m_nVolumeTotalOriginal = 10;
        o->m_nVolumeTraded = 0;
        o->m_nVolumeTotal = volume;
        o->m_nFreezeSideFlag = 0;
        o->m_nSecondaryStatus = SECONDARY_STATUS_FROM_ORDER_INFO;  // an unset secondary state would count as final
        return o;
    }

    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
    CInstrumentFeePtr m_fee;
    int m_nRef = 0;
};

TEST_F(FrozenAmounts, MarginOnlyForLiveOpeningOrders) {
    double out = -1;
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(*liveOrder('0', '0'), out, m_fee));
    EXPECT_DOUBLE_EQ(out, 234000.0);  // 3900.0 x 2 x 300 x 0.1
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(*liveOrder('0', '1'), out, m_fee));
    EXPECT_EQ(out, 0.0);
    COrderDetailPtr done = liveOrder('0', '0');
    done->m_nVolumeTraded = 10;
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(*done, out, m_fee));
    EXPECT_EQ(out, 0.0);
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(*liveOrder('0', '0'), out, CInstrumentFeePtr()));
    EXPECT_EQ(out, 0.0);

    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(*liveOrder('1', '0'), out, m_store));
    EXPECT_DOUBLE_EQ(out, 280800.0);  // 3900.0 x 2 x 300 x 0.12
    EXPECT_FALSE(COrderDetailHelper::calcFrozenMargin(*liveOrder('1', '0'), out, CAccountDataPtr()));
}

TEST_F(FrozenAmounts, SingleInstrumentStoreFormsReportFeeFailures) {
    m_fee->m_marginRates[0] = makeMarginRate(INVALID_DOUBLE, INVALID_DOUBLE, INVALID_DOUBLE, INVALID_DOUBLE);
    m_fee->m_commissionRate = makeCommissionRate(INVALID_DOUBLE, INVALID_DOUBLE, INVALID_DOUBLE, INVALID_DOUBLE,
                                                 INVALID_DOUBLE, INVALID_DOUBLE);
    double out = -1;
    EXPECT_FALSE(COrderDetailHelper::calcFrozenMargin(*liveOrder('0', '0'), out, m_store));
    EXPECT_FALSE(COrderDetailHelper::calcFrozenCommission(*liveOrder('0', '0'), out, m_store));
    COrderInfo info;
    info.m_strExchangeId = "IF";
    info.m_strInstrumentId = "IF2601";
    info.m_nDirection = ENTRUST_BUY;
    info.m_nOffsetFlag = OFFSET_OPEN;
    info.m_nHedgeFlag = HEDGE_SPECULATION;
    info.m_dPrice = 3900.0;
    info.m_nOrderNum = 1;
    info.m_dCompleteTime = 0;
    EXPECT_FALSE(COrderDetailHelper::calcFrozenMargin(info, out, m_store));
    // An instrument without a fee record freezes nothing, which is no failure for the margin.
    info.m_strInstrumentId = "IF2602";
    EXPECT_TRUE(COrderDetailHelper::calcFrozenMargin(info, out, m_store));
    EXPECT_EQ(out, 0.0);
}

TEST_F(FrozenAmounts, OrderInformationWithoutPriceTakesTheDayLimit) {
    COrderInfo info;
    info.m_nOffsetFlag = OFFSET_OPEN;
    info.m_nHedgeFlag = HEDGE_SPECULATION;
    info.m_nOrderNum = 1;
    info.m_dCompleteTime = 0;
    info.m_dPrice = 0.0;
    struct Case {
        int direction;
        double margin;  // price x 300 x the direction's ratio
    } cases[] = {{ENTRUST_BUY, 126000.0}, {ENTRUST_SELL, 122400.0}};
    for (const Case& c : cases) {
        info.m_nDirection = c.direction;
        double out = -1;
        ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(info, out, m_fee));
        EXPECT_DOUBLE_EQ(out, c.margin);
    }
    info.m_dCompleteTime = 93000.0;
    double out = -1;
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(info, out, m_fee));
    EXPECT_EQ(out, 0.0);

    // The by-reference form: volume 0 or a closing offset freezes nothing.
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(m_fee, '0', '0', '1', 0.0, 1, out));
    EXPECT_DOUBLE_EQ(out, 126000.0);  // 4200.0 x 300 x 0.1
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(m_fee, '0', '0', '1', 3900.0, 0, out));
    EXPECT_EQ(out, 0.0);
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(m_fee, '3', '0', '1', 3900.0, 1, out));
    EXPECT_EQ(out, 0.0);
}

TEST_F(FrozenAmounts, CombinationMissingFirstLegFreezesTheSecondOnly) {
    COrderDetailPtr spread = liveOrder('0', '0', 2, "SP a1601&a1605", "DF");
    double out = -1;
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(*spread, out, m_store));
    EXPECT_DOUBLE_EQ(out, 7200.0);  // 3600.0 x 2 x 10 x 0.1
    out = -1;
    EXPECT_FALSE(COrderDetailHelper::calcFrozenCommission(*spread, out, m_store));
    EXPECT_EQ(out, -1);

    m_store->setData(makeFeeWithRates(m_account, makeContract("DF", "a1601", 10, 4000.0, 3000.0, 3800.0)));
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMargin(*spread, out, m_store));
    EXPECT_DOUBLE_EQ(out, 7600.0);  // 3800.0 x 2 x 10 x 0.1
    ASSERT_TRUE(COrderDetailHelper::calcFrozenCommission(*spread, out, m_store));
    EXPECT_DOUBLE_EQ(out, 20.2);  // (2.0 + 4000.0 x 2 x 10 x 0.0001) + (2.0 + 4100.0 x 2 x 10 x 0.0001)

    double margin = -1;
    EXPECT_FALSE(COrderDetailHelper::calcFrozenMargin("DF", "a1601", "a1605", CAccountDataPtr(), margin, '0', '0', '1',
                                                     false, 1));
    EXPECT_EQ(margin, 0.0);
}

TEST_F(FrozenAmounts, MoneyAndCommissionBySideFlag) {
    double out = -1;
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMoney(*liveOrder('1', '0'), out, m_fee));
    EXPECT_EQ(out, 0.0);
    COrderDetailPtr done = liveOrder('0', '0');
    done->m_nOrderStatus = ENTRUST_STATUS_FINAL_8;
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMoney(*done, out, m_fee));
    EXPECT_EQ(out, 0.0);
    ASSERT_TRUE(COrderDetailHelper::calcFrozenMoney(*liveOrder('0', '0'), out, m_fee));
    EXPECT_DOUBLE_EQ(out, 234236.0);  // 3900.0 x 2 x 300 x 0.1 + 2.0 + 3900.0 x 2 x 300 x 0.0001

    struct Case {
        int sideFlag;
        bool sellFreezes;
    } cases[] = {{0, true}, {INT_MAX, true}, {1, false}};
    for (const Case& c : cases) {
        COrderDetailPtr sell = liveOrder('1', '1');
        sell->m_nFreezeSideFlag = c.sideFlag;
        ASSERT_TRUE(COrderDetailHelper::calcFrozenCommission(*sell, out, m_fee));
        EXPECT_EQ(out, c.sellFreezes ? 4.0 : 0.0) << c.sideFlag;
        EXPECT_EQ(COrderDetailHelper::isFrozenMoney(*sell), c.sellFreezes) << c.sideFlag;
    }
}

TEST_F(FrozenAmounts, FrozenOfAStoredOrder) {
    COrderDetailPtr o = liveOrder('0', '0');
    o->m_nVolumeTraded = 4;
    double margin = -1, commission = -1;
    int volume = -1;
    COrderDetailHelper::getOrderFrozen(m_store, o, margin, commission, volume);
    EXPECT_EQ(volume, 6);
    EXPECT_DOUBLE_EQ(margin, 702000.0);  // 3900.0 x 6 x 300 x 0.1
    EXPECT_DOUBLE_EQ(commission, 708.0);  // 6.0 + 3900.0 x 6 x 300 x 0.0001

    COrderDetailPtr unknown = liveOrder('0', '0', 2, "IF2612");
    margin = commission = -1;
    COrderDetailHelper::getOrderFrozen(m_store, unknown, margin, commission, volume);
    EXPECT_EQ(volume, 10);
    EXPECT_EQ(margin, -1);
    EXPECT_EQ(commission, -1);
}

TEST_F(FrozenAmounts, DiffOfFirstSightingCancelAndTradedLiveOrder) {
    double margin = -1, commission = -1;
    int volume = -1;
    COrderDetailPtr first = liveOrder('0', '0');
    first->m_dFrozenMargin = 2340.0;
    first->m_dFrozenCommission = 12.5;
    COrderDetailHelper::getOrderFrozenDiff(m_store, first, COrderDetailPtr(), margin, commission, volume);
    EXPECT_DOUBLE_EQ(margin, 2340.0);
    EXPECT_DOUBLE_EQ(commission, 12.5);
    EXPECT_EQ(volume, 10);

    // Cancelled with 3 of 10 traded: the freeze of the remaining 7 is released.
    COrderDetailPtr before = liveOrder('0', '0');
    before->m_nVolumeTraded = 3;
    COrderDetailPtr cancelled = liveOrder('0', '0');
    cancelled->m_nVolumeTraded = 3;
    cancelled->m_nOrderStatus = ENTRUST_STATUS_CANCELED_5;
    COrderDetailHelper::getOrderFrozenDiff(m_store, cancelled, before, margin, commission, volume);
    EXPECT_DOUBLE_EQ(margin, -819000.0);  // -(3900.0 x 7 x 300 x 0.1)
    EXPECT_DOUBLE_EQ(commission, -826.0);  // -(7.0 + 3900.0 x 7 x 300 x 0.0001)
    EXPECT_EQ(volume, -7);

    // Ended twice, or ended without a live predecessor: nothing.
    COrderDetailHelper::getOrderFrozenDiff(m_store, cancelled, cancelled, margin, commission, volume);
    EXPECT_EQ(margin, 0.0);
    EXPECT_EQ(volume, 0);

    // Live with some volume traded: zeros.
    COrderDetailPtr partly = liveOrder('0', '0');
    partly->m_nVolumeTraded = 1;
    partly->m_dFrozenMargin = 99.0;
    COrderDetailHelper::getOrderFrozenDiff(m_store, partly, first, margin, commission, volume);
    EXPECT_EQ(margin, 0.0);
    EXPECT_EQ(commission, 0.0);
    EXPECT_EQ(volume, 0);

    COrderDetailHelper::getOrderFrozenDiff(m_store, COrderDetailPtr(), first, margin, commission, volume);
    EXPECT_EQ(margin, 0.0);
}
