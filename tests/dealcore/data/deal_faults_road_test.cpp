// Faulty deals as a broker pushes them, through the data centre to a sub-account: a sale beyond
// the holding, the same trade again, deals without a usable price or beyond any account's
// worth, and a deal for an account nobody registered. Holdings never go below zero, nothing
// is applied twice, money stays finite, and each fault leaves at most one line.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/subaccount/SubAccountRoad.h"
#include "kit/LogCapture.h"
#include "recstore/RecordConstants.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

class DealFaultsRoadTest : public testkit::SubAccountRoad {
protected:
    // A stock parent with sub-account A, whose orders 1 (a buy) and 2 (a sale) are A's; A holds
    // 100 shares bought at 10 (commission 1).
    void start(const std::string& id) {
        m_parent = parentStore(BROKER_TYPE_STOCK, id);
        m_parentKey = m_parent->getAccountInfo()->getKey();
        m_parent->setData(shareFee(m_parent->getAccountInfo()));
        m_parent->setInitialized(true);
        m_a = boost::make_shared<CAccountData>(0);
        CAccountInfoPtr subA = testkit::makeAccountInfo(BROKER_TYPE_STOCK, id);
        subA->m_strSubAccountId = "A";
        m_a->setAccountInfo(subA);
        m_a->setData(shareFee(m_a->getAccountInfo()));
        add(boost::make_shared<SubAccount>(m_a, config(100000.0)));
        m_router->setOrderInfos(m_parentKey, {info(m_a, "1", "S1"), info(m_a, "2", "S2", OPT_SELL)});
        m_router->calcNow(m_parentKey);
        push(order("1", "S1", ENTRUST_BUY, OFFSET_OPEN));
        push(order("2", "S2", ENTRUST_SELL, OFFSET_CLOSE));
        m_bought = deal("T1", "S1", ENTRUST_BUY, OFFSET_OPEN, 100, 10.0);
        push(m_bought);
    }

    static CInstrumentFeePtr shareFee(const CAccountInfoPtr& account) {
        CInstrumentFeePtr fee = stockFee(account, "SH", "600000");
        fee->m_instrumentDetail->m_nVolumeMultiple = 1;
        return fee;
    }
    COrderDetailPtr order(const std::string& ref, const std::string& sysId, int direction, int offset) {
        COrderDetailPtr o = testkit::makeOrder(m_parent->getAccountInfo(), ref, sysId, "SH", "600000");
        o->m_nDirection = direction;
        o->m_nOffsetFlag = offset;
        return o;
    }
    CDealDetailPtr deal(const std::string& tradeId, const std::string& sysId, int direction, int offset, int volume,
                        double price) {
        CDealDetailPtr d = dealOf(m_parent, tradeId, sysId);
        d->m_nDirection = direction;
        d->m_nOffsetFlag = offset;
        d->m_nVolume = volume;
        d->m_dPrice = price;
        d->m_dTradeAmount = price * volume;
        return d;
    }

    CAccountDataPtr m_parent, m_a;
    CDealDetailPtr m_bought;
};

TEST_F(DealFaultsRoadTest, HoldingsNeverGoBelowZeroNothingCountsTwiceAndEachFaultIsOneLine) {
    struct Case {
        const char* name;
        // What the broker pushes after the buy: to the parent, or to the key it names.
        std::function<void()> then;
        int volume;        // A's shares after it
        double available;  // A's money after it
        const char* line;  // what the one line names; null: no line
    };
    const double afterBuy = 100000.0 - 1001.0;
    const auto bad = [this](double price, int volume) {
        return [this, price, volume] {
            CDealDetailPtr d = deal("T3", "S1", ENTRUST_BUY, OFFSET_OPEN, volume, price);
            d->m_dTradeAmount = 1000.0;
            push(d);
        };
    };
    const Case cases[] = {
        // The sale closes the 100 held; the money follows the 1,000 sold (10,000 less 10 commission).
        {"sale of 1000 against 100",
         [this] { push(deal("T2", "S2", ENTRUST_SELL, OFFSET_CLOSE, 1000, 10.0)); }, 0,
         afterBuy + 9990.0, "900 more than held"},
        {"the same trade again", [this] { push(m_bought->copy()); }, 100, afterBuy, nullptr},
        {"the same trade after a rerun",
         [this] {
             m_router->calcNow(m_parentKey);
             push(m_bought->copy());
             m_router->calcNow(m_parentKey);
         },
         100, afterBuy, nullptr},
        {"unset price", bad(INVALID_DOUBLE, 100), 100, afterBuy, "m_dPrice out of range"},
        {"price 0", bad(0.0, 100), 100, afterBuy, "m_dPrice out of range"},
        {"price 1e-300", bad(1e-300, 100), 100, afterBuy, "m_dPrice out of range"},
        {"price 1e10 for 1e8", bad(1e10, 100000000), 100, afterBuy, "m_nVolume out of range"},
        {"unknown account",
         [this] {
             CDealDetailPtr d = deal("T4", "S1", ENTRUST_BUY, OFFSET_OPEN, 100, 10.0);
             push("nobody____here", d);
         },
         100, afterBuy, "no account nobody____here"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("FAULT" + std::to_string(++n));
        ASSERT_EQ(100, volumeOf(m_a));
        ASSERT_DOUBLE_EQ(afterBuy, m_a->getAccountDetail()->m_dAvailable);
        {
            testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
            c.then();
            if (c.line) {
                ASSERT_EQ(1u, log.lines().size());
                EXPECT_EQ(1, log.count(c.line)) << log.lines()[0];
            } else {
                EXPECT_EQ(std::vector<std::string>(), log.lines());
            }
        }
        for (const CPositionDetailPtr& p : records<CPositionDetail>(m_a)) EXPECT_GE(p->m_nVolume, 0);
        EXPECT_EQ(c.volume, volumeOf(m_a));
        const CAccountDetailPtr d = m_a->getAccountDetail();
        EXPECT_NEAR(c.available, d->m_dAvailable, 0.005);
        EXPECT_TRUE(std::isfinite(d->m_dBalance));
    }
}

}  // namespace
}  // namespace zavodurez
