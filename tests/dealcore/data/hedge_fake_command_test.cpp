// Fake commands of hedge instructions: the futures orders a basket or a futures pair hedge needs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "kit/store/StoreFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CBasketHedgeParam.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CFutureHedgeLeg.h"
#include "recstore/records/CFutureHedgeParam.h"
#include "recstore/records/CFutureHedgeParamPair.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CStockInfo.h"

namespace zavodurez {
namespace {

// Given both to the futures account and to the quotes set on the gateway, so that the two belong
// together.
const int kFuturePlatform = 20001;

// The price is fixed, so the entry is worth num x fixPrice without any quote for the stock.
// `account` may be null, which the basket tests use for entries that must count as nothing.
CCodeOrderParamPtr stockEntry(const CAccountInfoPtr& account, const std::string& code, int num, double fixPrice) {
    CCodeOrderParamPtr p = boost::make_shared<CCodeOrderParam>();
    p->m_account = account;
    p->m_stock = boost::make_shared<CStockInfo>();
    p->m_stock->m_strExchangeID = "SH";
    p->m_stock->m_strInstrumentID = code;
    p->m_ePriceType = PRICE_TYPE_FIX;
    p->m_dFixPrice = fixPrice;
    p->m_nNum = num;
    return p;
}

class HedgeFakeCommand : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_stockAccount = testkit::makeAccountInfo(1, "s1", 10001);
        m_futureAccount = testkit::makeAccountInfo(2, "f1", kFuturePlatform);
        CInstrumentDetailPtr contract = testkit::makeInstrument("IF", "IF2401", "IF2401", "IF");
        // With the quote below, one contract is worth 300 x 3000 = 900,000. The upper limit of
        // 4000 is there to differ: it would make a contract worth 1,200,000, and a basket of
        // 1,000,000 would then get 0 contracts where the ratio case expects 1.
        contract->m_nVolumeMultiple = 300;
        m_dataCenter->setInstrumentDetail({"IF"}, {contract});
        CPriceDataPtr quote = testkit::makePrice("IF", "IF2401", 3000.0);
        quote->m_dUpperLimitPrice = 4000.0;
        m_gateway->setQuote(kFuturePlatform, "IF", "IF2401", quote);
    }
    void TearDown() override {
        // Replaces the contract from SetUp with an empty list while the data centre is still in
        // use, before the base fixture is torn down.
        m_dataCenter->setInstrumentDetail({"IF"}, {});
        StoreFixture::TearDown();
    }

    // A basket instruction worth `value` (one entry at a fixed price) with hedge parameters.
    COrderCommandPtr basket(double value, int kind, bool withAccounts = true) {
        COrderCommandPtr c = boost::make_shared<COrderCommand>();
        c->m_nID = 7;
        c->m_eTradeType = TRADER_TYPE_BASKET;
        c->m_nDealCount = 3;
        // 1000 shares at value / 1000 give back `value`: 899,999 becomes 1000 shares at 899.999.
        c->m_stockParams.push_back(stockEntry(withAccounts ? m_stockAccount : CAccountInfoPtr(), "600000", 1000,
                                              value / 1000));
        CBasketHedgeParam h;
        h.m_bEnabled = true;
        h.m_nHedgeKind = kind;
        h.m_strExchangeID = "IF";
        h.m_strInstrumentID = "IF2401";
        h.m_accountInfo = m_futureAccount;
        h.m_eOperationType = OPT_OPEN_SHORT;
        h.m_ePriceType = PRICE_TYPE_LATEST;
        h.m_nHedgeFlag = 1;
        // The inputs of all three kinds are filled in together, so m_nHedgeKind alone decides the
        // count. For a basket of 1,000,000 they give different answers: 1 by ratio, 3 by value per
        // contract, 4 by fixed count.
        h.m_dRatio = 1.0;
        h.m_dAmountPerContract = 300000.0;
        h.m_nContractCount = 4;
        // The instruction carries its hedge parameters in encoded form. A test that wants to
        // change one has to decode them, change the member and store the encoding again, as the
        // zero-value and disabled cases do.
        c->m_hedgeParam = h.toBson();
        return c;
    }

    CAccountInfoPtr m_stockAccount, m_futureAccount;
};

// The fake command keeps the basket's stock entry at index 0 and gets the futures order at index
// 1. That order is added even when its count comes out as 0, so a caller has to look at m_nNum and
// not at the number of entries.
TEST_F(HedgeFakeCommand, BasketHedgeSizesTheFuturesOrderByKind) {
    // Counts are cut, never rounded up: 1,000,000 / 900,000 = 1.11 gives 1, and 899,999 / 300,000
    // = 2.99 gives 2, where one unit more of value would give 3.
    struct Case {
        const char* name;
        double value;
        int kind;
        bool accounts;
        int num;
    } cases[] = {
        {"ratio: 1,000,000 / (300 x 3000) cut to 1", 1000000.0, 0, true, 1},
        {"value per contract: 899,999 / 300,000 cut to 2", 899999.0, 1, true, 2},
        {"fixed count", 1000000.0, 2, true, 4},
        {"entries without accounts are worth nothing", 1000000.0, 0, false, 0},
        {"unknown kind", 1000000.0, 5, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COrderCommandPtr command = basket(c.value, c.kind, c.accounts);
        COrderCommandPtr fake = DataHelper::createFakeCmd(command);
        ASSERT_TRUE(fake);
        ASSERT_NE(fake, command);
        ASSERT_EQ(fake->m_stockParams.size(), 2u);
        const CCodeOrderParam& f = *fake->m_stockParams[1];
        EXPECT_EQ(f.m_nNum, c.num);
        ASSERT_TRUE(f.m_account);
        EXPECT_EQ(f.m_account->getKey(), m_futureAccount->getKey());
        EXPECT_EQ(f.m_stock->m_strExchangeID, "IF");
        EXPECT_EQ(f.m_stock->m_strInstrumentID, "IF2401");
        EXPECT_EQ(f.m_eOperationType, OPT_OPEN_SHORT);
        EXPECT_EQ(f.m_ePriceType, PRICE_TYPE_LATEST);
        EXPECT_EQ(f.m_nHedgeFlag, 1);
        EXPECT_EQ(f.m_eOrderType, 0);
        EXPECT_EQ(f.m_dFixPrice, 0.0);
        // Taken over from the instruction's m_nDealCount, which basket() sets to 3; the hedge
        // parameters have no such figure here.
        EXPECT_EQ(f.m_nDealNum, 3);
        // the instruction itself is untouched
        EXPECT_EQ(command->m_stockParams.size(), 1u);
    }
}

// The new quote takes the place of the one from SetUp. A price of 0 would make a contract worth
// 300 x 0 = 0, which cannot serve as a divisor, so the order stays in the command with a count of
// 0.
TEST_F(HedgeFakeCommand, RatioHedgeWithoutUsablePriceOrdersNothing) {
    m_gateway->setQuote(kFuturePlatform, "IF", "IF2401", testkit::makePrice("IF", "IF2401", 0.0));
    COrderCommandPtr fake = DataHelper::createFakeCmdForHedge(basket(1000000.0, 0));
    ASSERT_EQ(fake->m_stockParams.size(), 2u);
    EXPECT_EQ(fake->m_stockParams[1]->m_nNum, 0);
}

// The same rule for kind 1, where the divisor is m_dAmountPerContract itself: zero must end in a
// count of 0, not in a division.
TEST_F(HedgeFakeCommand, ZeroValuePerContractOrdersNothing) {
    COrderCommandPtr command = basket(1000000.0, 1);
    CBasketHedgeParam h;
    h.bsonValueFromObj(command->m_hedgeParam);
    h.m_dAmountPerContract = 0.0;
    command->m_hedgeParam = h.toBson();
    COrderCommandPtr fake = DataHelper::createFakeCmdForHedge(command);
    ASSERT_EQ(fake->m_stockParams.size(), 2u);
    EXPECT_EQ(fake->m_stockParams[1]->m_nNum, 0);
}

TEST_F(HedgeFakeCommand, CommandsOutsideTheHedgePathsComeBackAsCopies) {
    // Null in, null out, for the general entry point and for both hedge paths called directly.
    EXPECT_FALSE(DataHelper::createFakeCmd(COrderCommandPtr()));
    EXPECT_FALSE(DataHelper::createFakeCmdForHedge(COrderCommandPtr()));
    EXPECT_FALSE(DataHelper::createFakeCmdForFtHedge(COrderCommandPtr()));

    // Two ways to miss the hedge paths. `futures` has enabled basket parameters, but its trade
    // type is not a basket's and its hedge type is not one of the pair types. `disabled` is a
    // proper basket whose parameters are switched off. Both come back with their one stock entry
    // and no futures order.
    COrderCommandPtr futures = basket(1000000.0, 0);
    futures->m_eTradeType = TRADER_TYPE_FUTURE;
    futures->m_eZwHedgeType = ZW_HEDGE_BASKET;
    COrderCommandPtr disabled = basket(1000000.0, 0);
    CBasketHedgeParam h;
    h.bsonValueFromObj(disabled->m_hedgeParam);
    h.m_bEnabled = false;
    disabled->m_hedgeParam = h.toBson();
    for (const COrderCommandPtr& c : {futures, disabled}) {
        COrderCommandPtr fake = DataHelper::createFakeCmd(c);
        ASSERT_TRUE(fake);
        // Still a new object, so a caller may change the result without touching the instruction.
        EXPECT_NE(fake, c);
        EXPECT_EQ(fake->m_stockParams.size(), 1u);
    }
}

class FuturesPairHedge : public HedgeFakeCommand {
protected:
    // The first leg orders 1 and the second 2, and the hedge flag belongs to the rule, so flag and
    // count together tell which leg of which rule an entry came from.
    static CFutureHedgeParamPtr rule(const std::string& code1, const std::string& code2, int hedgeFlag) {
        CFutureHedgeParamPtr r = boost::make_shared<CFutureHedgeParam>();
        r->m_nHedgeFlag = hedgeFlag;
        r->m_leg1 = boost::make_shared<CFutureHedgeLeg>();
        r->m_leg1->m_strInstrumentKey = code1;
        r->m_leg1->m_nNum = 1;
        r->m_leg2 = boost::make_shared<CFutureHedgeLeg>();
        r->m_leg2->m_strInstrumentKey = code2;
        r->m_leg2->m_nNum = 2;
        return r;
    }
    COrderCommandPtr pairCommand(int hedgeType, bool secondRule) {
        COrderCommandPtr c = boost::make_shared<COrderCommand>();
        c->m_eTradeType = TRADER_TYPE_FUTURE;
        c->m_eZwHedgeType = hedgeType;
        // This entry must not turn up in the result: the expected sizes are 4 and 2, legs only.
        // The pair path replaces the entries, whereas the basket path adds to them.
        c->m_stockParams.push_back(stockEntry(m_stockAccount, "600000", 1, 1.0));
        CFutureHedgeParamPair pair;
        pair.m_rule1 = rule("a", "b", 1);
        pair.m_rule2 = rule("c", "d", 3);
        pair.m_bSecondRule = secondRule;
        c->m_hedgeParam = pair.toBson();
        return c;
    }
};

// The second rule needs both the hedge type for both rules and its own switch. With
// ZW_HEDGE_PAIR_FIRST the switch is on and still has no effect.
TEST_F(FuturesPairHedge, LegsOfTheFirstRuleAndOfAnEnabledSecondRule) {
    struct Case {
        const char* name;
        int hedgeType;
        bool secondRule;
        std::vector<int> flags;
    } cases[] = {
        {"both rules", ZW_HEDGE_PAIR_BOTH, true, {1, 1, 3, 3}},
        {"second rule off", ZW_HEDGE_PAIR_BOTH, false, {1, 1}},
        {"first rule only, whatever the flag", ZW_HEDGE_PAIR_FIRST, true, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COrderCommandPtr fake = DataHelper::createFakeCmd(pairCommand(c.hedgeType, c.secondRule));
        // Stops the test on a wrong size, since the loop below indexes the entries by the expected
        // count.
        ASSERT_EQ(fake->m_stockParams.size(), c.flags.size());
        for (size_t i = 0; i < c.flags.size(); ++i) {
            EXPECT_EQ(fake->m_stockParams[i]->m_nHedgeFlag, c.flags[i]);
            EXPECT_EQ(fake->m_stockParams[i]->m_nNum, i % 2 == 0 ? 1 : 2);
        }
    }
}

}  // namespace
}  // namespace zavodurez
