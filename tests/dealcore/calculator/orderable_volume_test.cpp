// What an account can order under each operation type, asked as the host asks it: through the
// store's getSingleOpVolume (capped, order-size limits on) and getCanOrderVolume (uncapped,
// composite legs added). No figure reaches the host as DBL_MAX.
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/VolumeFixture.h"
#include "kit/LogCapture.h"
#include "recstore/records/CCoveredStockPosition.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/COptionRateDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStructuredFundInfo.h"
#include "recstore/records/StockQuerySubscribInfoResp.h"

namespace zavodurez {
namespace {

// Tests build an account with set money, fees and holdings, then ask what it can order. Questions
// put to the store come back as doubles; questions put to the calculator come back as whole
// numbers and also fill in the direction and offset the order would carry.
class OrderableVolumeTest : public testkit::VolumeFixture {};

// How the store says "no figure". The calculator says the same with Calculator::NO_VOLUME. Neither
// is the same answer as 0, which means that nothing can be ordered.
const double NONE = INVALID_DOUBLE;

// A futures account holding 5 long contracts opened today and 3 older ones.
class FuturesHoldingTest : public OrderableVolumeTest {
protected:
    // There is no money unless the caller gives some, so opens find nothing to pay with. Without a
    // detail record even the amount of money is unknown, which is a different case from having
    // none.
    CAccountDataPtr holding(const std::string& id, const std::string& market = "SHFE", double available = 0.0,
                            bool withDetail = true) {
        CAccountDataPtr store = account(1, id, available, withDetail);
        hold(store, market, "cu2605", '0', 5, true, "t");
        hold(store, market, "cu2605", '0', 3, false, "y");
        return store;
    }
    // Asks the calculator directly, because the store's functions do not hand back the direction
    // and offset.
    int64_t ask(const CAccountDataPtr& store, int operation, int64_t limit, int& direction, int& offset,
                const std::string& market = "SHFE") {
        return calculator()->getOpVolume(store, market, "cu2605", operation, '1', direction, offset, 70000.0, limit,
                                         false);
    }
};

TEST_F(FuturesHoldingTest, CloseOperationsAnswerByPositionStatusWithTheOffsetTheOrderCarries) {
    CAccountDataPtr store = holding("vol-fut-close");
    // Operations 6 and 7 try two position statuses but answer with the first that has something: 5
    // and 3, not 8. A cap of 4 cuts today's 5 to 4 and leaves the older 3 alone. Operations 4 and
    // 8 buy back shorts, of which there are none, so they answer 0 and still fill in both flags.
    struct Case {
        int operation;
        int64_t limit;
        int64_t volume;
        int direction;
        int offset;
    } cases[] = {
        {1, 100, 3, '1', '1'}, {2, 100, 5, '1', '3'}, {2, 4, 4, '1', '3'}, {1, 4, 3, '1', '1'},
        {6, 100, 5, '1', '3'}, {7, 100, 3, '1', '1'}, {4, 100, 0, '0', '1'}, {8, 100, 0, '0', '1'},
    };
    for (const Case& c : cases) {
        // Neither flag can really be -7, so a call that left one unwritten would fail the checks
        // below.
        int direction = -7, offset = -7;
        EXPECT_EQ(c.volume, ask(store, c.operation, c.limit, direction, offset)) << c.operation << " cap " << c.limit;
        EXPECT_EQ(c.direction, direction) << c.operation;
        EXPECT_EQ(c.offset, offset) << c.operation;
    }
}

TEST_F(FuturesHoldingTest, CloseTodayKeepsItsOffsetOnlyOnTheExchangeThatTellsTheStatusesApart) {
    for (const char* market : {"SHFE", "SF", "DCE"}) {
        CAccountDataPtr store = holding(std::string("vol-fut-ct-") + market, market);
        int direction = 0, offset = 0;
        // Today's 5 are found on each market. Only the offset differs: '3' under both texts "SHFE"
        // and "SF", '1' on "DCE".
        EXPECT_EQ(5, ask(store, 2, 100, direction, offset, market)) << market;
        EXPECT_EQ(std::string(market) == "DCE" ? '1' : '3', offset) << market;
    }
}

TEST_F(FuturesHoldingTest, CanOrderAddsTheLegsThatSingleOperationsAnswerOneAtATime) {
    CAccountDataPtr store = holding("vol-fut-sum", "SHFE", 20000.0);
    // 20 000 of money at 1 000 a contract gives the open leg its capacity of 20.
    futuresFee(store, "SHFE", "cu2605", 1000.0);
    // The single answer stops at the first leg with volume, today's 5. The question below adds the
    // older 3 and reaches 8.
    EXPECT_EQ(5.0, store->getSingleOpVolume("SHFE", "cu2605", 6, '1', 70000.0, 1000));
    EXPECT_EQ(8.0, store->getCanOrderVolume("SHFE", "cu2605", 6, '1', 70000.0));
    EXPECT_EQ(8.0, store->getCanOrderVolume("SHFE", "cu2605", 7, '1', 70000.0));
    EXPECT_EQ(28.0, store->getCanOrderVolume("SHFE", "cu2605", 10, '1', 70000.0)) << "5 + 3 + capacity 20";
    // Operation 16 has no size, so the sum gives no figure instead of 0.
    EXPECT_EQ(NONE, store->getCanOrderVolume("SHFE", "cu2605", 16, '1', 70000.0));

    // This account has no detail record, so its open leg cannot be worked out. The composite still
    // reports its 5 + 3, while the plain open below has nothing else to report and gives no
    // figure.
    CAccountDataPtr noFunds = holding("vol-fut-sum-nodetail", "SHFE", 0.0, false);
    EXPECT_EQ(8.0, noFunds->getCanOrderVolume("SHFE", "cu2605", 10, '1', 70000.0))
        << "an open leg without a figure is left out of the sum";
    EXPECT_EQ(NONE, noFunds->getCanOrderVolume("SHFE", "cu2605", 0, '1', 70000.0));
}

TEST_F(FuturesHoldingTest, PositionsAnswerUnderEitherTextOfTheirExchange) {
    struct Case {
        const char* filed;
        const char* asked;
    } cases[] = {
        {"SHFE", "SF"}, {"SF", "SHFE"}, {"DCE", "DF"}, {"DF", "DCE"}, {"CZCE", "ZF"}, {"CFFEX", "IF"}, {"SHFE", "SHFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filed) + " asked as " + c.asked);
        // Positions are filed under one text and asked for under the other. The account id carries
        // both texts, so each pair works on an account of its own.
        CAccountDataPtr store = holding(std::string("vol-spelling-") + c.filed + "-" + c.asked, c.filed);
        int direction = 0, offset = 0;
        EXPECT_EQ(3, ask(store, 1, 100, direction, offset, c.asked)) << "older long";
        EXPECT_EQ(5, ask(store, 2, 100, direction, offset, c.asked)) << "today's long";
        EXPECT_EQ(5, ask(store, 6, 100, direction, offset, c.asked));
        // The sum has to find both legs under the other text too, 5 + 3.
        EXPECT_EQ(8.0, store->getCanOrderVolume(c.asked, "cu2605", 6, '1', 70000.0));
    }
}

TEST_F(FuturesHoldingTest, ALimitBelowZeroAnswersZeroAndAnyLimitAnswersWithinTheRange) {
    CAccountDataPtr store = holding("vol-limits");
    // Every operation from 1 to 13 but the skipped one must turn the cap of -5 into 0 instead of
    // passing a negative volume on.
    for (int operation = 1; operation <= 13; ++operation) {
        if (operation == 3) continue;  // an open: this account has no money
        SCOPED_TRACE(operation);
        int direction = 0, offset = 0;
        EXPECT_EQ(0, ask(store, operation, -5, direction, offset));
        EXPECT_EQ(0.0, store->getSingleOpVolume("SHFE", "cu2605", operation, '1', 70000.0, -5));
    }
    const double inf = std::numeric_limits<double>::infinity();
    // Operation 6 has 5 to close. A cap below zero gives 0 however far below it lies, and NaN
    // counts as no cap. The last literal rounds up to 2^63 as a double, one more than a 64-bit
    // integer holds, so limits must be bounded before they are converted: converting such a value
    // directly is undefined in C++.
    struct Case {
        double limit;
        double volume;
    } limits[] = {
        {4, 4},  {-5, 0},       {-inf, 0}, {-std::numeric_limits<double>::max(), 0}, {std::nan(""), 5},
        {std::numeric_limits<double>::max(), 5}, {inf, 5}, {9223372036854775807.0, 5},
    };
    for (const Case& c : limits) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(c.volume, store->getSingleOpVolume("SHFE", "cu2605", 6, '1', 70000.0, c.limit));
    }
}

TEST_F(OrderableVolumeTest, OpensClosingFirstAnswerUnknownWhenNothingClosesAndTheUnitCannotBePriced) {
    const double inf = std::numeric_limits<double>::infinity();
    // Both accounts have the same money and no positions, so nothing can be closed and the answer
    // rests on the open. They differ in the fee record alone.
    CAccountDataPtr noFee = account(1, "vol-2s-nofee", 100000.0);
    CAccountDataPtr priced = account(1, "vol-2s-priced", 100000.0);
    // 100 000 / 12 345.6 = 8.1, hence the 8 of the priced case.
    futuresFee(priced, "DCE", "m2609", 12345.6, "m");
    struct Case {
        const char* name;
        CAccountDataPtr store;
        double price;
        double volume;
    } cases[] = {
        {"priced", priced, 3000.0, 8},
        {"no fee record", noFee, 3000.0, NONE},
        {"unset price", priced, INVALID_DOUBLE, NONE},
        {"NaN price", priced, std::nan(""), NONE},
        {"infinite price", priced, inf, NONE},
        {"negative price", priced, -3000.0, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plain opens and the opens that close first answer alike.
        for (int operation : {0, 3, 10, 11, 12, 13}) {
            SCOPED_TRACE(operation);
            EXPECT_EQ(c.volume, c.store->getSingleOpVolume("DCE", "m2609", operation, '1', c.price, 1000));
        }
        // Only the plain opens are asked here, since a composite's sum leaves out a leg without a
        // figure.
        for (int operation : {0, 3}) {
            SCOPED_TRACE(operation);
            EXPECT_EQ(c.volume, c.store->getCanOrderVolume("DCE", "m2609", operation, '1', c.price));
        }
    }
}

TEST_F(OrderableVolumeTest, AQuestionThatCannotBePricedWritesOneErrorLine) {
    CAccountDataPtr store = account(1, "vol-log", 100000.0);
    futuresFee(store, "DCE", "m2609", 12345.6, "m");
    // Operation 0 prices the open at once, operation 10 after its close legs came up empty.
    // Neither path may write the error twice.
    for (int operation : {0, 10}) {
        SCOPED_TRACE(operation);
        // Made inside the loop, so the count starts afresh for each operation.
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        EXPECT_EQ(NONE, store->getSingleOpVolume("DCE", "m2609", operation, '1', std::nan(""), 1000));
        // The first check allows one error line in all, the second makes sure that it is the
        // expected one.
        EXPECT_EQ(1u, log.lines().size());
        EXPECT_EQ(1, log.count("get canOpen error DCE, m2609"));
    }
}

TEST_F(OrderableVolumeTest, FourStatusAndTwoStatusSchemesFallBackInTheirOrder) {
    CAccountDataPtr olderOnly = account(1, "vol-4s-older");
    hold(olderOnly, "SHFE", "cu2605", '0', 3, false);
    int direction = 0, offset = 0;
    // Operation 6 looks at today's positions first, then falls back to the 3 older ones and
    // reports the offset that goes with them.
    EXPECT_EQ(3, calculator()->getOpVolume(olderOnly, "SHFE", "cu2605", 6, '1', direction, offset, 0.0, 100, false));
    EXPECT_EQ('1', offset) << "today first found nothing today";

    CAccountDataPtr empty = account(1, "vol-4s-empty");
    // With nothing under either status the answer is a true 0, not "no figure": it is known that
    // nothing can be closed.
    EXPECT_EQ(0, calculator()->getOpVolume(empty, "SHFE", "cu2605", 6, '1', direction, offset, 0.0, 100, false));
    EXPECT_EQ('1', offset) << "the last status tried";

    CAccountDataPtr longToday = account(1, "vol-2s-close");
    hold(longToday, "SHFE", "cu2605", '0', 2, true);
    // The close leg has 2, so the open leg is not reached. This account has no fee record, and
    // none is needed.
    EXPECT_EQ(2, calculator()->getOpVolume(longToday, "SHFE", "cu2605", 10, '1', direction, offset, 70000.0, 100,
                                           false));
    EXPECT_EQ('3', offset) << "a close comes first";

    CAccountDataPtr funded = account(1, "vol-2s-open", 7000.0);
    futuresFee(funded, "SHFE", "cu2605", 1000.0);
    // Nothing to close, so the open answers: 7 000 / 1 000 = 7.
    EXPECT_EQ(7, calculator()->getOpVolume(funded, "SHFE", "cu2605", 10, '1', direction, offset, 70000.0, 100, false));
    EXPECT_EQ('0', offset);

    CAccountDataPtr broke = account(1, "vol-2s-broke", 0.0);
    futuresFee(broke, "SHFE", "cu2605", 1000.0);
    // The unit has a price and the money is exactly 0, so the open answers 0 and the offset still
    // says open.
    EXPECT_EQ(0, calculator()->getOpVolume(broke, "SHFE", "cu2605", 10, '1', direction, offset, 70000.0, 100, false));
    EXPECT_EQ('0', offset);
}

TEST_F(OrderableVolumeTest, OpenVolumeIsTheMoneyOverWhatOneContractFreezes) {
    CAccountDataPtr store = account(1, "vol-open", 100000.0);
    futuresFee(store, "DCE", "m2609", 12345.6, "m");
    // 100 000 / 12 345.6 = 8.1, cut to whole contracts. The second question has the same capacity
    // and is held to its limit of 5.
    EXPECT_EQ(8.0, store->getSingleOpVolume("DCE", "m2609", 0, '1', 3000.0, 1000));
    EXPECT_EQ(5.0, store->getSingleOpVolume("DCE", "m2609", 3, '1', 3000.0, 5));

    CAccountDataPtr noFee = account(1, "vol-open-nofee", 100000.0);
    EXPECT_EQ(NONE, noFee->getSingleOpVolume("DCE", "m2609", 0, '1', 3000.0, 1000))
        << "a unit that cannot be priced gives no figure, not a hundred million";
    // The same account now has a fee record, so the missing price alone is what stops the next
    // answer.
    futuresFee(noFee, "DCE", "m2609", 12345.6, "m");
    EXPECT_EQ(NONE, noFee->getSingleOpVolume("DCE", "m2609", 0, '1', INVALID_DOUBLE, 1000)) << "no usable price";

    CAccountDataPtr free = account(1, "vol-open-free", 100000.0);
    futuresFee(free, "DCE", "m2609", 0.0, "m");
    // A unit that freezes nothing would mean dividing by zero. The answer is a fixed 100 000 000,
    // seen here through the uncapped question.
    EXPECT_EQ(100000000.0, free->getCanOrderVolume("DCE", "m2609", 0, '1', 3000.0)) << "a unit freezing nothing";

    // A trace of money too small to count is answered with no figure, unlike an available amount
    // of exactly 0, which gives 0 in the test before.
    CAccountDataPtr dust = account(1, "vol-open-dust", 0.00001);
    futuresFee(dust, "DCE", "m2609", 12345.6, "m");
    EXPECT_EQ(NONE, dust->getSingleOpVolume("DCE", "m2609", 0, '1', 3000.0, 1000));
}

TEST_F(OrderableVolumeTest, BiggerSideMarginLetsTheSmallerSideOpenOnTheDifference) {
    for (const char* market : {"SHFE", "SF"}) {
        SCOPED_TRACE(market);
        CAccountDataPtr store = account(1, std::string("vol-bigside-") + market, 100000.0);
        // '1' puts "cu2605" under the rule and '0' keeps "cu2607" out of it, though both belong to
        // product "cu".
        futuresFee(store, market, "cu2605", 12345.6)->m_instrumentDetail->m_eBigSideMargin = '1';
        futuresFee(store, market, "cu2607", 1000.0)->m_instrumentDetail->m_eBigSideMargin = '0';
        for (int side : {'0', '1'}) {
            CPositionStaticsPtr s = boost::make_shared<CPositionStatics>();
            s->m_accountInfo = store->getAccountInfo();
            s->m_strExchangeID = market;
            s->m_strProductID = "cu";
            s->m_strInstrumentID = "cu2605";
            s->m_nDirection = side;
            s->m_nHedgeFlag = '1';
            // The long side uses 50 000 and the short side 20 000. The long side is the bigger,
            // and the difference of 30 000 is what a short open may use on top of the money.
            s->m_dUsedMargin = side == '0' ? 50000.0 : 20000.0;
            store->setData(s);
        }
        // An instrument left out of the rule adds nothing even on the short side.
        CPositionStaticsPtr other = boost::make_shared<CPositionStatics>();
        other->m_accountInfo = store->getAccountInfo();
        other->m_strExchangeID = market;
        other->m_strProductID = "cu";
        other->m_strInstrumentID = "cu2607";
        other->m_nDirection = '1';
        // If this were counted, the short side would reach 20 000 + 90 000 = 110 000 and become
        // the bigger one, and the short open below would lose its extra money.
        other->m_dUsedMargin = 90000.0;
        store->setData(other);

        // Unlike the position look-ups, this rule holds for the text "SHFE" and not for "SF".
        const bool rule = std::string(market) == "SHFE";
        // Under the rule 130 000 / 12 345.6 = 10.5 gives 10; without it 100 000 / 12 345.6 = 8.1
        // gives 8.
        EXPECT_EQ(rule ? 10.0 : 8.0, store->getSingleOpVolume(market, "cu2605", 3, '1', 70000.0, 1000))
            << "short opens on 100 000 + 30 000";
        // A long open adds to the bigger side and gets no extra, so it stays at 8 under either
        // text.
        EXPECT_EQ(8.0, store->getSingleOpVolume(market, "cu2605", 0, '1', 70000.0, 1000));
    }
}

TEST_F(OrderableVolumeTest, SellIsWhatCanBeClosedLessWhatIsFrozen) {
    CAccountDataPtr stock = account(2, "vol-sell-stk");
    hold(stock, "SH", "600000", '0', 600, false, "a");
    hold(stock, "SH", "600000", '0', 400, false, "b");
    int direction = 0, offset = 0;
    // The two holdings are added, 600 + 400, and the limit of 5 000 does not come into play.
    EXPECT_EQ(1000, calculator()->getOpVolume(stock, "SH", "600000", 19, '1', direction, offset, 10.0, 5000, false));
    EXPECT_EQ('1', direction);
    EXPECT_EQ('1', offset);

    CAccountDataPtr futures = account(1, "vol-sell-fut");
    hold(futures, "SHFE", "cu2605", '0', 800, false);
    EXPECT_EQ(800, calculator()->getOpVolume(futures, "SHFE", "cu2605", 19, '1', direction, offset, 0.0, 5000, false));
    EXPECT_EQ('4', offset) << "futures-like accounts sell their older positions";
}

TEST_F(OrderableVolumeTest, OrderSizeCapsAPositiveAnswerAndNeverRaisesIt) {
    // The contract takes orders of 100 to 1 000. Holding 5 000 is cut to 1 000, but 50 stays 50:
    // the minimum does not lift an answer to a size the account does not have. A limit of 10.9 is
    // cut to 10, and -0.5 gives 0.
    struct Case {
        int held;
        double limit;
        double volume;
    } cases[] = {{5000, 100000, 1000}, {50, 100000, 50}, {0, 100000, 0}, {1000, 10.9, 10}, {1000, -0.5, 0}};
    int n = 0;
    for (const Case& c : cases) {
        CAccountDataPtr store = account(2, "vol-clamp-" + std::to_string(n++));
        CInstrumentFeePtr fee = stockFee(store, "SH", "600000", 0.0, 0.0, 1, 100);
        fee->m_instrumentDetail->m_nMaxOrderVolume = 1000;
        fee->m_instrumentDetail->m_nMinOrderVolume = 100;
        // For the row with nothing held no position is filed at all, and the answer must still be
        // 0 and not the minimum of 100.
        if (c.held) hold(store, "SH", "600000", '0', c.held, false);
        EXPECT_EQ(c.volume, store->getSingleOpVolume("SH", "600000", 19, '1', 10.0, c.limit))
            << c.held << " held, limit " << c.limit;
    }
}

TEST_F(OrderableVolumeTest, BuyVolumeIsWholeTradeUnitsOfWhatTheMoneyPaysForAfterFees) {
    for (int block : {1000, 1}) {
        CAccountDataPtr store = account(2, "vol-buy-" + std::to_string(block), 10000.0);
        stockFee(store, "SH", "600000", 0.0003, 1.0, block, 100);
        // At 10.0 a share, 1 000 shares would take the whole 10 000 and leave nothing for fees, so
        // the answer drops by one trade unit of 100 to 900. Both block sizes end at the same
        // number.
        EXPECT_EQ(900.0, store->getSingleOpVolume("SH", "600000", 18, '1', 10.0, 100000)) << block;
        EXPECT_EQ(500.0, store->getSingleOpVolume("SH", "600000", 18, '1', 10.0, 500)) << block;
    }
    CAccountDataPtr broke = account(2, "vol-buy-broke", 0.0);
    stockFee(broke, "SH", "600000", 0.0003, 1.0, 1000, 100);
    // A stock buy without money has no figure, whereas a futures open on an account with 0 answers
    // 0. Callers cannot treat the two kinds of account alike here.
    EXPECT_EQ(NONE, broke->getSingleOpVolume("SH", "600000", 18, '1', 10.0, 100000));
    CAccountDataPtr noDetail = account(2, "vol-buy-nodetail", 0.0, false);
    EXPECT_EQ(NONE, noDetail->getSingleOpVolume("SH", "600000", 18, '1', 10.0, 100000));
}

TEST_F(OrderableVolumeTest, BuyWithoutFeeRecordStoresADefaultOnceOrAnswersZeroForAnUnknownSecurity) {
    CAccountDataPtr store = account(2, "vol-buy-default", 10000.0);
    int stored = 0;
    // Counts the fee records that reach the store, so the test can tell a record made on demand
    // from one merely looked up.
    SubRequestPtr watch = store->subscribe(CInstrumentFee::TYPE_ID, "", [&](const IDataPtr&) { ++stored; });
    EXPECT_EQ(0.0, store->getSingleOpVolume("SH", "600000", 18, '1', 10.0, 100000)) << "unknown to the data centre";
    // The unknown security must not leave a default record behind, or later questions would find
    // that instead of looking again.
    EXPECT_EQ(0, stored);
    EXPECT_FALSE(store->getInstrumentFee("SH", "600000"));

    // From here on the security is known, which is all that changes between the first answer and
    // the next.
    know("SH", {testkit::makeContract("SH", "600000", 1)});
    // With no fees 10 000 / 10.0 = 1 000 shares, the whole of the money.
    EXPECT_EQ(1000.0, store->getSingleOpVolume("SH", "600000", 18, '1', 10.0, 100000))
        << "no fees, trade unit of the code";
    EXPECT_EQ(1000.0, store->getSingleOpVolume("SH", "600000", 18, '1', 10.0, 100000));
    EXPECT_EQ(1, stored) << "the default record is stored once and found afterwards";
    CInstrumentFeePtr fee = store->getInstrumentFee("SH", "600000");
    // Asserted, not expected, because the next line reads through both pointers.
    ASSERT_TRUE(fee && fee->m_stkRate);
    EXPECT_EQ(100, fee->m_stkRate->m_nTradeUnit);
}

TEST_F(OrderableVolumeTest, SubscriptionCodesAreBoundByQuotaAndTheExchangesUnit) {
    CAccountDataPtr store = account(2, "vol-sub", 0.0);
    stockFee(store, "SH", "732001", 0.0, 0.0, 1, 1000);
    // No money is needed for such a code. The limit of 123 456 is cut down to whole units of 1
    // 000.
    EXPECT_EQ(123000.0, store->getSingleOpVolume("SH", "732001", 18, '1', 10.0, 123456)) << "zero money still answers";
    StockQuerySubscribInfoRespPtr quota = boost::make_shared<StockQuerySubscribInfoResp>();
    quota->m_accountInfo = store->getAccountInfo();
    quota->m_strExchangeID = "SH";
    quota->m_strInstrumentID = "732001";
    quota->m_nSubscribeQuota = 4500;
    store->setData(quota);
    // The quota of 4 500 is now the smallest bound and rounds down to 4 000.
    EXPECT_EQ(4000.0, store->getSingleOpVolume("SH", "732001", 18, '1', 10.0, 123456));

    CInstrumentDetailPtr unlisted = testkit::makeContract("SZ", "002999", 1);
    // On "SZ" the code is known as a contract with a day count of -1, and that is what makes the
    // buy a subscription here.
    unlisted->m_nDayCountFromIPO = -1;
    know("SZ", {unlisted});
    CAccountDataPtr sz = account(2, "vol-sub-sz", 0.0);
    stockFee(sz, "SZ", "002999", 0.0, 0.0, 1, 500);
    // This quota names no instrument, so it stands for the whole market and must be found for
    // "002999" all the same.
    StockQuerySubscribInfoRespPtr marketQuota = boost::make_shared<StockQuerySubscribInfoResp>();
    marketQuota->m_accountInfo = sz->getAccountInfo();
    marketQuota->m_strExchangeID = "SZ";
    marketQuota->m_nSubscribeQuota = 12700;
    sz->setData(marketQuota);
    // 12 700 cut to units of 500 gives 12 500. The question has no cap, so the quota alone binds
    // it.
    EXPECT_EQ(12500.0, sz->getCanOrderVolume("SZ", "002999", 18, '1', 10.0));
}

TEST_F(OrderableVolumeTest, StockConnectBuysWholeTradingUnitsAtTheBuyExchangeRate) {
    CAccountDataPtr store = account(7, "vol-hgt", 9045.0);
    CInstrumentFeePtr fee = testkit::makeFeeWithoutRates("HGT", "00700", 500);
    fee->m_accountInfo = store->getAccountInfo();
    fee->m_hgtRate = boost::make_shared<CCustomHGTExchangeRateLimit>();
    fee->m_hgtRate->m_dBothSidesRate = 0.002;  // rates summing 0.002
    fee->m_hgtRate->m_dBidStampTax = 0.0;
    fee->m_hgtRate->m_dBidExtraRate1 = 0.0;
    fee->m_hgtRate->m_dBidExtraRate2 = 0.0;
    fee->m_hgtRate->m_dBidFixedFee = 0.0;
    fee->m_hgtRate->m_dBidCommissionRate = 0.001;  // clamped fee 1.00, below its floor
    fee->m_hgtRate->m_dBidMinCommission = 2.0;
    fee->m_hgtRate->m_dMaxCommission = 100.0;
    fee->m_hgtRate->m_dMinCommission = 5.0;
    store->setData(fee);
    // Without a rate the price cannot be turned into the account's money. The answer is 0 here,
    // not "no figure".
    EXPECT_EQ(0.0, store->getSingleOpVolume("HGT", "00700", 18, '1', 2.0, 100000)) << "no exchange rate";
    CExchangeRateInfoPtr rate = boost::make_shared<CExchangeRateInfo>();
    rate->m_dBuyRate = 0.9;
    rate->m_dBuyFloatRatio = 0.0;
    store->setData(rate);
    // A share costs 2.0 x 0.9 = 1.8, so 5 000 shares take 9 000 and leave 45 for the charges. The
    // next step of 500, 5 500 shares, would need 9 900 before any charge.
    EXPECT_EQ(5000.0, store->getSingleOpVolume("HGT", "00700", 18, '1', 2.0, 100000));
}

TEST_F(OrderableVolumeTest, NeeqMarketHasItsOwnBuyAndSellOperations) {
    CAccountDataPtr store = account(10, "vol-neeq", 100000.0);
    stockFee(store, "NEEQ", "430001", 0.0, 0.0, 0, 0);
    hold(store, "NEEQ", "430001", '0', 2000, false);
    // 100 000 / 5.0 = 20 000, already a whole number of units.
    EXPECT_EQ(20000.0, store->getSingleOpVolume("NEEQ", "430001", 48, '1', 5.0, 1000000))
        << "unit 1000, transfer-fee block 0 taken as 1";
    EXPECT_EQ(2000.0, store->getSingleOpVolume("NEEQ", "430001", 49, '1', 5.0, 1000000));
    EXPECT_EQ(2000.0, store->getCanOrderVolume("NEEQ", "430001", 43, '1', 5.0));
    // The ordinary opens and closes have no figure on this market, even though the account has
    // both money and a position.
    EXPECT_EQ(NONE, store->getSingleOpVolume("NEEQ", "430001", 0, '1', 5.0, 1000000));
    EXPECT_EQ(NONE, store->getCanOrderVolume("NEEQ", "430001", 6, '1', 5.0));
    EXPECT_EQ(NONE, store->getSingleOpVolume("SH", "600000", 48, '1', 5.0, 1000000)) << "only on the NEEQ market";
}

TEST_F(OrderableVolumeTest, FundSubscriptionSplitAndRedemption) {
    CAccountDataPtr store = account(2, "vol-fund", 10000.0);
    stockFee(store, "SH", "510050", 0.0003, 0.0, 1000, 100);
    // The price passed is 0.0 and is not used: the volume is an amount of money. 10 000 / 1.0003 =
    // 9 997, cut to units of 100.
    EXPECT_EQ(9900.0, store->getSingleOpVolume("SH", "510050", 26, '1', 0.0, 1000000));

    // The fund holds 12 345, of which whole units of 1 000 make 12 000. The 777 is a separate
    // volume that operation 27 reports as it stands.
    holdStructuredFund(store, "502000", 12345, 777, 1000);
    int direction = 0, offset = 0;
    EXPECT_EQ(12000, calculator()->getOpVolume(store, "SH", "502000", 29, '1', direction, offset, 0.0, 1000000, true));
    EXPECT_EQ('1', direction);
    EXPECT_EQ('1', offset);
    EXPECT_EQ(5000.0, store->getSingleOpVolume("SH", "502000", 29, '1', 0.0, 5000));
    EXPECT_EQ(777.0, store->getSingleOpVolume("SH", "502000", 27, '1', 0.0, 5000)) << "the frozen fund volume, unrounded";

    CAccountDataPtr futures = account(1, "vol-fund-fut");
    // The volume returned is dropped on purpose; this call is made for the offset, which is '4' on
    // a futures account.
    calculator()->getOpVolume(futures, "SH", "502000", 27, '1', direction, offset, 0.0, 100, false);
    EXPECT_EQ('4', offset);
}

TEST_F(OrderableVolumeTest, FundMergeIsBoundByTheSonThatMakesFewestParentUnits) {
    CAccountDataPtr store = account(2, "vol-merge");
    // The ordinary position is 0 and the merge must look at the fund volume instead. The field is
    // set through the pointer that hold returns.
    hold(store, "SZ", "150001", '0', 0, false)->m_nStructFundVolume = 3000;
    hold(store, "SZ", "150002", '0', 0, false)->m_nStructFundVolume = 2001;
    EXPECT_EQ(0.0, store->getSingleOpVolume("SZ", "160001", 28, '1', 0.0, 100000)) << "no family look-up installed";

    CStructuredFundInfoPtr family = boost::make_shared<CStructuredFundInfo>();
    family->setSonRatio("150001", 0.5);
    family->setSonRatio("150002", 0.5);
    CStructuredFundInfoPtr barren = boost::make_shared<CStructuredFundInfo>();
    CStructuredFundInfoPtr tiny = boost::make_shared<CStructuredFundInfo>();
    tiny->setSonRatio("150001", 0.0004);
    tiny->setSonRatio("150002", 0.5);
    // The key is market and code run together. The families are captured by reference, so they
    // have to live as long as the store may call this.
    store->m_fnStructFundFamily = [&](const std::string& key) {
        if (key == "SZ160001") return family;
        if (key == "SZ160002") return barren;
        if (key == "SZ160003") return tiny;
        return CStructuredFundInfoPtr();
    };
    // The sons make 3 000 / 0.5 = 6 000 and 2 001 / 0.5 = 4 002 parent units, and the smaller
    // number binds.
    EXPECT_EQ(4002.0, store->getSingleOpVolume("SZ", "160001", 28, '1', 0.0, 100000));
    CStructuredFundInfoPtr fund = boost::make_shared<CStructuredFundInfo>();
    fund->m_strExchangeID = "SZ";
    fund->m_strInstrumentID = "160001";
    fund->m_nMergeUnit = 1000;
    m_dataCenter->getGlobalData()->setData(fund);
    // The fund's own record brings a merge unit of 1 000, which cuts 4 002 to 4 000. Without that
    // record, as above, nothing is rounded.
    EXPECT_EQ(4000.0, store->getSingleOpVolume("SZ", "160001", 28, '1', 0.0, 100000));
    m_dataCenter->getGlobalData()->removeData(fund);
    EXPECT_EQ(0.0, store->getSingleOpVolume("SZ", "160002", 28, '1', 0.0, 100000)) << "a family without sons";
    // With "150001" skipped, "150002" alone decides: 2 001 / 0.5 = 4 002.
    EXPECT_EQ(4002.0, store->getSingleOpVolume("SZ", "160003", 28, '1', 0.0, 100000))
        << "a son whose ratio rounds to nothing is skipped";
}

TEST_F(OrderableVolumeTest, CoveredStockLockAndUnlock) {
    CAccountDataPtr store = account(6, "vol-lock");
    // Without a covered stock record there is no figure, which is not the same as a lockable
    // volume of 0.
    EXPECT_EQ(NONE, store->getSingleOpVolume("SH", "510050", 40, '1', 0.0, 1000));
    CCoveredStockPositionPtr covered = boost::make_shared<CCoveredStockPosition>();
    covered->m_accountInfo = store->getAccountInfo();
    covered->m_strExchangeID = "SH";
    covered->m_strInstrumentID = "510050";
    covered->m_nCanLockVolume = 300;
    covered->m_nCanUnlockVolume = 25000;
    store->setData(covered);
    // Locking reads one volume, 300, and unlocking the other, 25 000, which the limit cuts to 1
    // 000.
    EXPECT_EQ(300.0, store->getSingleOpVolume("SH", "510050", 40, '1', 0.0, 1000));
    EXPECT_EQ(1000.0, store->getSingleOpVolume("SH", "510050", 41, '1', 0.0, 1000));
}

TEST_F(OrderableVolumeTest, OptionClosesAndExercisesCountTheUsableVolumeOfTheirSide) {
    CAccountDataPtr store = account(6, "vol-opt");
    // The side flag decides which holding an operation counts, and it is set through the returned
    // pointer after filing.
    hold(store, "SH", "10000001", '0', 7, false)->m_eSideFlag = SIDE_LONG;
    hold(store, "SH", "10000001", '1', 4, false)->m_eSideFlag = SIDE_COVERED;
    int direction = 0, offset = 0;
    EXPECT_EQ(7, calculator()->getOpVolume(store, "SH", "10000001", 33, '1', direction, offset, 0.0, 100, false));
    EXPECT_EQ('1', direction);
    // Operation 38 counts the same 7 long contracts as 33 and is held to 5 by the limit.
    EXPECT_EQ(5, calculator()->getOpVolume(store, "SH", "10000001", 38, '1', direction, offset, 0.0, 5, false));
    // Operation 37 counts the covered 4 and not the long 7, and its order buys, '0', to close,
    // '1'.
    EXPECT_EQ(4, calculator()->getOpVolume(store, "SH", "10000001", 37, '1', direction, offset, 0.0, 100, false));
    EXPECT_EQ('0', direction);
    EXPECT_EQ('1', offset);
}

// An option of contract unit 10 000 on "510050" at 0.05 with 5.0 commission: 505.0 a contract
// to buy; selling adds the margin of 2 000.0 raised by 0.2.
TEST_F(OrderableVolumeTest, StockOptionOpensArePaidPerContractAndCoveredOpensBoundByTheLockedStock) {
    CAccountDataPtr store = account(6, "vol-opt-open", 10000.0);
    CInstrumentFeePtr fee = testkit::makeFeeWithoutRates("SH", "10000001", 10000);
    fee->m_accountInfo = store->getAccountInfo();
    fee->m_instrumentDetail->m_dContractUnit = 10000.0;
    fee->m_instrumentDetail->m_dOptionMargin = 2000.0;
    fee->m_instrumentDetail->m_strUnderlyingMarket = "SH";
    fee->m_instrumentDetail->m_strUnderlyingCode = "510050";
    fee->m_optionRate = boost::make_shared<COptionRateDetail>();
    fee->m_optionRate->m_dEtfOptionCommission = fee->m_optionRate->m_dStockOptionCommission = 5.0;
    fee->m_optionRate->m_dMarginMarkup = 0.2;
    store->setData(fee);
    // Reads the account as it is at each call, so the changes of money and covered stock between
    // the checks take effect. The two flags are dropped.
    const auto ask = [&](int operation, int64_t limit = 1000) {
        int direction = -7, offset = -7;
        return calculator()->getOpVolume(store, "SH", "10000001", operation, '1', direction, offset, 0.05, limit,
                                         false);
    };
    EXPECT_EQ(19, ask(32)) << "10 000 / 505.0 = 19.8";
    EXPECT_EQ(5, ask(32, 5));
    // 505.0 + 2 000.0 x 1.2 = 2 905.0 a contract, and 10 000 / 2 905.0 = 3.4.
    EXPECT_EQ(3, ask(34)) << "10 000 / 2 905.0";
    // Exactly ten contracts' worth: 10 x 2 905.0 = 29 050. The division must not lose the tenth to
    // rounding, and one unit of money less must give 9.
    store->getAccountDetail()->m_dAvailable = 29050.0;
    EXPECT_EQ(10, ask(34));
    store->getAccountDetail()->m_dAvailable = 29049.0;
    EXPECT_EQ(9, ask(34));
    // Back to the first amount, so the covered opens below are measured against the same 19
    // contracts.
    store->getAccountDetail()->m_dAvailable = 10000.0;

    EXPECT_EQ(19, ask(36)) << "no covered stock: the funds alone";
    CCoveredStockPositionPtr covered = boost::make_shared<CCoveredStockPosition>();
    covered->m_accountInfo = store->getAccountInfo();
    covered->m_strExchangeID = "SH";
    covered->m_strInstrumentID = "510050";
    covered->m_nCanUnlockVolume = 25000;
    store->setData(covered);
    // The funds would still pay for 19, but the locked stock is the smaller bound.
    EXPECT_EQ(2, ask(36)) << "25 000 covered shares make 2 contracts";

    // Buying to close takes the smaller of the buy-to-open funds and the short position.
    hold(store, "SH", "10000001", '1', 30, false, "s")->m_eSideFlag = SIDE_SHORT;
    // The funds pay for 19 and 30 shorts are open, so the money binds. With 1 010.0 it pays for 1
    // 010 / 505.0 = 2.
    EXPECT_EQ(19, ask(35));
    store->getAccountDetail()->m_dAvailable = 1010.0;
    EXPECT_EQ(2, ask(35));

    // Without margin data selling to open has no figure; without a fee record nothing opens one.
    fee->m_optionRate.reset();
    // NO_VOLUME as the limit leaves the answer uncapped, so "no figure" comes through unchanged.
    EXPECT_EQ(Calculator::NO_VOLUME, ask(34, Calculator::NO_VOLUME));
    int direction = 0, offset = 0;
    EXPECT_EQ(Calculator::NO_VOLUME, calculator()->getOpVolume(store, "SH", "10000002", 32, '1', direction, offset,
                                                               0.05, Calculator::NO_VOLUME, false));
}

TEST_F(OrderableVolumeTest, UnsizedOperationsGiveNoFigureAndLeaveTheOrderFlagsAlone) {
    CAccountDataPtr store = account(1, "vol-none", 100000.0);
    // Besides the types without a size the list has -1, which is no operation at all; it must end
    // the same way.
    for (int operation : {14, 15, 16, 17, 42, 50, -1}) {
        int direction = -7, offset = -7;
        EXPECT_EQ(Calculator::NO_VOLUME, calculator()->getOpVolume(store, "SHFE", "cu2605", operation, '1', direction,
                                                                   offset, 0.0, 100, true))
            << operation;
        // A caller may have filled in the flags before asking, so an operation without a size must
        // not overwrite them.
        EXPECT_EQ(-7, direction);
        EXPECT_EQ(-7, offset);
    }
    // An empty store pointer is answered too, before anything is read from it.
    EXPECT_EQ(Calculator::NO_VOLUME,
              calculator()->getCanOrderVolume(CAccountDataPtr(), "SHFE", "cu2605", 0, '1', 0.0));
}

// Store cases: a composite whose close-today leg has nothing, and a figure just below the
// largest 64-bit value, which the store must not take for "no figure".
TEST_F(OrderableVolumeTest, StoreHandsOnEveryFigureButTheLargest) {
    CAccountDataPtr store = account(1, "vol-store-300");
    hold(store, "SHFE", "cu2605", '0', 300, false);
    // The close-today leg adds 0 and the close leg 300. An empty leg must not turn the sum into
    // "no figure".
    EXPECT_EQ(300.0, store->getCanOrderVolume("SHFE", "cu2605", 6, '1', 0.0));

    // Doubles of this size lie 1 024 apart, so this is 2^63 - 1 024. The largest 64-bit integer
    // itself turns into 2^63 as a double.
    const double justBelow = 9223372036854774784.0;  // the largest double below 2^63
    CAccountDataPtr rich = account(2, "vol-store-big", justBelow);
    // With no fees and a unit of 1 the volume equals the money, so the figure passes through the
    // whole calculation unrounded and must come back exactly.
    stockFee(rich, "SH", "510050", 0.0, 0.0, 1, 1);
    EXPECT_EQ(justBelow, rich->getCanOrderVolume("SH", "510050", 26, '1', 0.0));
}

}  // namespace
}  // namespace zavodurez
