// An order that turns final: a stock-option buy gives back the price of its untraded contracts,
// and a futures order traded in full recomputes the funds only when its product pays a
// subscription fee.
#include <gtest/gtest.h>

#include <string>

#include "kit/calculator/FundsFixture.h"

namespace zavodurez {
namespace {

// Each test shows the funds the same order twice, first working and then final, and reads what the
// second call changed in the account record.
class OrderCompletionTest : public testkit::FundsFixture {};

TEST_F(OrderCompletionTest, AStockOptionBuyGivesBackPriceTimesMultipleOfWhatItDidNotTrade) {
    CAccountDataPtr store = started(BROKER_TYPE_STOCK_OPTION, "option-buy");
    CAccountInfoPtr account = store->getAccountInfo();
    CInstrumentFeePtr fee = testkit::makeInstrumentFee(account, "SHO", "10000001", "");
    // The multiple comes from the fee record's instrument, not from the order, so the record has
    // to be in the store before the order arrives.
    fee->m_instrumentDetail->m_nVolumeMultiple = 10000;
    store->setData(fee);
    // 10 contracts at 0.5: the broker freezes 50,000 (its own figures on first sight).
    COrderDetailPtr order = workingOrder(account, "1", "S1", "SHO", "10000001", ENTRUST_BUY, OFFSET_OPEN, 10, 0.5);
    order->m_dFrozenMargin = 50000.0;
    order->m_dFrozenCommission = 0.0;
    m_funds->updateOrder(store, order);
    EXPECT_DOUBLE_EQ(50000.0, store->getAccountDetail()->m_dFrozenMargin);

    // Cancelled after 4: 0.5 x 10,000 x 6 = 30,000 come back.
    m_funds->updateOrder(store, laterState(order, 4, ENTRUST_STATUS_CANCELED_5));
    // The 20,000 that stay frozen are 0.5 x 10,000 x 4, the part of the contracts that did trade;
    // the order's end releases only the untraded part.
    EXPECT_DOUBLE_EQ(20000.0, store->getAccountDetail()->m_dFrozenMargin);
}

TEST_F(OrderCompletionTest, AStockOptionBuyWithoutAPriceOrMultipleGivesBackNothing) {
    struct Case {
        const char* name;
        double price;
        int multiple;
    };
    // Each row spoils one factor of price x multiple x untraded volume. An unset value is a marker
    // and not a number, so multiplying by it would wreck the frozen money.
    const Case cases[] = {
        {"unset price", INVALID_DOUBLE, 10000},
        {"unset multiple", 0.5, INVALID_INT},
        {"multiple 0", 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = started(BROKER_TYPE_STOCK_OPTION, std::string("option-unset-") + c.name);
        CAccountInfoPtr account = store->getAccountInfo();
        CInstrumentFeePtr fee = testkit::makeInstrumentFee(account, "SHO", "10000001", "");
        fee->m_instrumentDetail->m_nVolumeMultiple = c.multiple;
        store->setData(fee);
        COrderDetailPtr order =
            workingOrder(account, "1", "S1", "SHO", "10000001", ENTRUST_BUY, OFFSET_OPEN, 10, c.price);
        order->m_dFrozenMargin = 50000.0;
        order->m_dFrozenCommission = 0.0;
        m_funds->updateOrder(store, order);
        m_funds->updateOrder(store, laterState(order, 4, ENTRUST_STATUS_CANCELED_5));
        // The freeze on first sight rests on the broker's figure and holds without a price or
        // multiple; only the release needs them, so all 50,000 stay frozen.
        EXPECT_DOUBLE_EQ(50000.0, store->getAccountDetail()->m_dFrozenMargin);
    }
}

TEST_F(OrderCompletionTest, AFuturesOrderTradedInFullRecomputesOnlyWhenItsProductPaysASubscriptionFee) {
    // Lists IF alone as a product with a fee, and is read before any order is handled.
    ConfigCollector::instance()->readConfig("[FUTURE_SUBSCRIBE_PRODUCTS]\nIF=1\n");
    struct Case {
        const char* name;
        const char* market;
        const char* product;
        bool recomputed;
    };
    // The last row has the listed product on a market that is not a futures one, so the product by
    // itself is not enough.
    const Case cases[] = {
        {"product with a fee", "CFFEX", "IF", true},
        {"product without a fee", "CFFEX", "IC", false},
        {"not a futures market", "SH", "IF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = started(BROKER_TYPE_FUTURE, std::string("subscription-") + c.name);
        CAccountInfoPtr account = store->getAccountInfo();
        store->setData(testkit::makeFeeWithRates(account, testkit::makeContract(c.market, "IF2606", 300)));
        COrderDetailPtr order =
            workingOrder(account, "1", "S1", c.market, "IF2606", ENTRUST_BUY, OFFSET_OPEN, 2, 3000.0);
        // The instrument is IF2606 in every row; the product is set on the order, which is how the
        // second row can be IC.
        order->m_strProductId = c.product;
        m_funds->updateOrder(store, order);
        // Money paid in since: only a recomputation carries it into the balance.
        const double before = store->getAccountDetail()->m_dBalance;
        // The deposit is raised directly on the record, so the balance is out of date until
        // something recomputes it.
        store->getAccountDetail()->m_dDeposit += 500.0;
        // Traded 2 of 2, so nothing is left to release and a changed balance can only come from
        // the recomputation.
        m_funds->updateOrder(store, laterState(order, 2, ENTRUST_STATUS_FINAL_8));
        EXPECT_DOUBLE_EQ(before + (c.recomputed ? 500.0 : 0.0), store->getAccountDetail()->m_dBalance);
    }
}

}  // namespace
}  // namespace zavodurez
