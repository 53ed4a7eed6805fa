// Volumes of repurchase codes and pledges: borrowing against standard bonds (buying a repo
// code), lending (selling one), pledging bonds in and releasing them; and the close volumes that
// working close orders already hold.
#include <cfloat>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/VolumeFixture.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPledgeRatioInfo.h"
#include "recstore/records/StockQueryPledgeResp.h"

namespace zavodurez {
namespace {

// Expected where no volume can be worked out at all, as distinct from 0, which says that nothing
// can be traded.
const double NONE = INVALID_DOUBLE;
const char* const SH_STANDARD_BOND = "888880";
const char* const SH_REPO = "204001";
const char* const SH_PLEDGE_CODE = "090001";
const char* const SH_BOND = "010107";

// Each test files records in an account of its own and asks for the volume of one operation. As
// used here, 18 borrows, 19 and 24 lend (19 also sells the futures), 30 pledges in and 31
// releases.
class RepurchaseVolumeTest : public testkit::VolumeFixture {
protected:
    // The collector is one shared instance, so a limit set by useLimit would reach the tests that
    // follow; the configuration is read anew before the base class tears down.
    void TearDown() override {
        ConfigCollector::instance()->readConfig("");
        VolumeFixture::TearDown();
    }
    // Takes lines of the form market=share, such as SH=0.9, and puts them under the section of the
    // standard-bond limits.
    void useLimit(const std::string& lines) { ConfigCollector::instance()->readConfig("[StandardBondUseLimit]\n" + lines); }

    // A stock account of "SH" whose host translates the pledge code to the bond behind it.
    CAccountDataPtr shAccount(const std::string& id, double available = 0.0) {
        CAccountDataPtr store = account(2, id, available);
        store->m_funcGetCodeByPledgeCode = [](const std::string&, const std::string& code) {
            return code == SH_PLEDGE_CODE ? std::string(SH_BOND) : std::string();
        };
        return store;
    }
    void standardBonds(const CAccountDataPtr& store, int volume, int frozen) {
        // hold() returns the holding it made, and the frozen volume is set on that record
        // afterwards.
        hold(store, "SH", SH_STANDARD_BOND, '0', volume, false, "std")->m_nFrozenVolume = frozen;
    }
    void pledged(const CAccountDataPtr& store, double volume) {
        StockQueryPledgeRespPtr pledge = boost::make_shared<StockQueryPledgeResp>();
        pledge->m_accountInfo = store->getAccountInfo();
        pledge->exchangeID = "SH";
        // Filed under the bond's code and not the pledge code, so a release asked for 090001 finds
        // this record only after translating it to 010107.
        pledge->stockCode = SH_BOND;
        pledge->pledgeVolume = volume;
        store->setData(pledge);
    }
    // A release order of the pledge code, already filled: it still counts against the pledge.
    void releaseOrder(const CAccountDataPtr& store, const std::string& ref, int volume) {
        COrderDetailPtr order = testkit::makeOrder(store->getAccountInfo(), ref, "", "SH", SH_PLEDGE_CODE);
        order->m_nOffsetFlag = OFFSET_PLEDGE_OUT;
        // The original volume is the one that counts: nothing is left open on the order, yet with
        // 1 000 here a pledge of 5 000 has 4 000 left to release.
        order->m_nVolumeTotalOriginal = volume;
        order->m_nVolumeTotal = 0;
        order->m_nOrderStatus = ENTRUST_STATUS_FINAL_8;
        store->setData(order);
    }
    // A working sell order closing with `offset`: it holds its volume against the positions.
    void workingClose(const CAccountDataPtr& store, const std::string& ref, const std::string& market,
                      const std::string& code, int offset, int volume) {
        COrderDetailPtr order = testkit::makeOrder(store->getAccountInfo(), ref, "", market, code);
        order->m_nDirection = ENTRUST_SELL;
        order->m_nOffsetFlag = offset;
        order->m_nHedgeFlag = '1';
        order->m_nSecondaryStatus = '1';
        // Nothing is filled yet, so the volume left equals the original and the order holds all of
        // it.
        order->m_nVolumeTotalOriginal = order->m_nVolumeTotal = volume;
        store->setData(order);
    }
    // Direction and offset are answers passed back by reference. Several tests preset them to -7
    // to tell a flag that was written from one left alone. The limit caps the volume returned.
    int64_t ask(const CAccountDataPtr& store, const std::string& code, int operation, int64_t limit, int& direction,
                int& offset) {
        return calculator()->getOpVolume(store, "SH", code, operation, '1', direction, offset, 0.0, limit, false);
    }
};

// The share is applied before the frozen volume is taken off: 10 000 × 0.9 = 9 000, less 2 000
// leaves 7 000. Subtracting first would give 7 200. A limit of 5 000 in the request then caps the
// answer.
TEST_F(RepurchaseVolumeTest, BorrowingUsesTheConfiguredShareOfTheStandardBondsLessWhatIsFrozen) {
    CAccountDataPtr store = shAccount("repo-borrow");
    standardBonds(store, 10000, 2000);
    int direction = -7, offset = -7;
    struct Case {
        const char* config;
        int64_t limit, volume;
    } cases[] = {
        {"SH=0.9\n", 1000000, 7000},  // floor(9 000) − 2 000
        {"SH=0.9\n", 5000, 5000},
        {"SH=0\n", 1000000, 8000},    // a limit of 0 leaves the bonds unscaled
        {"SZ=0.5\n", 1000000, 8000},  // another market's limit
    };
    for (const Case& c : cases) {
        useLimit(c.config);
        EXPECT_EQ(c.volume, ask(store, SH_REPO, 18, c.limit, direction, offset)) << c.config << c.limit;
        EXPECT_EQ('0', direction);
        EXPECT_EQ('0', offset);
    }
    // The last case's setting, for another market, is still in force, so the bonds are not scaled:
    // 10 000 − 2 000 = 8 000.
    EXPECT_EQ(8000.0, store->getSingleOpVolume("SH", SH_REPO, 18, '1', 0.0, 1e6));

    CAccountDataPtr none = shAccount("repo-borrow-none");
    EXPECT_EQ(0, ask(none, SH_REPO, 18, 1000000, direction, offset)) << "no standard bonds, nothing to borrow on";
}

TEST_F(RepurchaseVolumeTest, LendingBuysTheRepoCodeAtTheNominalPrice) {
    CAccountDataPtr store = shAccount("repo-lend", 150000.0);
    // The trade unit is 10. 150 000 ÷ 100 = 1 500 is already a multiple of it, so rounding takes
    // nothing off.
    stockFee(store, "SH", SH_REPO, 0.0, 0.0, 1, 10);
    EXPECT_EQ(1500.0, store->getCanOrderVolume("SH", SH_REPO, 19, '1', 3.5)) << "150 000.00 at 100.0 whatever the price";
    EXPECT_EQ(1500.0, store->getCanOrderVolume("SH", SH_REPO, 24, '1', 3.5));

    // Without a funds record there is no money to divide, and the answer is NONE and not 0.
    CAccountDataPtr noDetail = account(2, "repo-lend-none", 0.0, false);
    EXPECT_EQ(NONE, noDetail->getCanOrderVolume("SH", SH_REPO, 19, '1', 3.5));
}

TEST_F(RepurchaseVolumeTest, PledgeInClosesTheBondBehindTheShanghaiPledgeCode) {
    CAccountDataPtr store = shAccount("pledge-in");
    hold(store, "SH", SH_BOND, '0', 700, false);
    // These 50 are held under the pledge code itself. The answer of 700 shows that the bond behind
    // the code is looked up instead.
    hold(store, "SH", SH_PLEDGE_CODE, '0', 50, false, "p");
    int direction = -7, offset = -7;
    EXPECT_EQ(700, ask(store, SH_PLEDGE_CODE, 30, 100000, direction, offset));
    // Pledging in is answered as a close, so the flags are '1' and '1', unlike the '0' and '0' of
    // borrowing.
    EXPECT_EQ('1', direction);
    EXPECT_EQ('1', offset);
    EXPECT_EQ(500, ask(store, SH_PLEDGE_CODE, 30, 500, direction, offset));

    // Elsewhere the code is the bond itself; accounts that are not stock-like pledge their
    // older positions, less what working close-yesterday orders hold.
    CAccountDataPtr other = account(1, "pledge-in-other");
    hold(other, "SZ", "112233", '0', 800, false);
    workingClose(other, "w1", "SZ", "112233", OFFSET_CLOSE_YESTERDAY, 200);
    // 800 held less the 200 of the working order leaves 600, and the offset comes back as '4'
    // where the stock account had '1'.
    EXPECT_EQ(600, calculator()->getOpVolume(other, "SZ", "112233", 30, '1', direction, offset, 0.0, 100000, false));
    EXPECT_EQ('4', offset);
}

// Two bounds apply and the smaller wins. The pledge leaves 5 000 − 1 000 = 4 000; the free
// standard bonds, divided by the ratio, allow 3 000 ÷ 0.5 = 6 000, so with that ratio the pledge
// decides. Without a ratio the 3 000 free bonds decide. Where more is frozen than held the answer
// stops at 0 and does not turn negative.
TEST_F(RepurchaseVolumeTest, ReleaseIsThePledgeLeftBoundByTheFreeStandardBonds) {
    struct Case {
        const char* what;
        int standard, frozen;
        const char* limit;
        double ratio;  // 0: no pledge-ratio look-up
        int64_t volume;
    } cases[] = {
        {"min(3 000 free, 5 000 − 1 000)", 3000, 0, "SH=1\n", 0.0, 3000},
        {"ratio 0.5: 6 000 allowed, the pledge limits", 3000, 0, "SH=1\n", 0.5, 4000},
        {"a ratio of 0 counts as 1", 3000, 0, "SH=1\n", 1e-9, 3000},
        {"the frozen volume is divided by the limit: 3 000 − 500 ÷ 0.5", 3000, 500, "SH=0.5\n", 0.0, 2000},
        {"a limit of 0 frees nothing", 3000, 0, "SH=0\n", 0.0, 0},
        {"more frozen than held", 300, 500, "SH=1\n", 0.0, 0},
    };
    for (const Case& c : cases) {
        CAccountDataPtr store = shAccount(std::string("release-") + c.what);
        standardBonds(store, c.standard, c.frozen);
        pledged(store, 5000.0);
        releaseOrder(store, "r1", 1000);
        // A 0.0 in the table leaves the look-up unset, so the row about a ratio of 0 passes 1e-9,
        // which is small enough to be taken as zero.
        if (c.ratio != 0.0) {
            const double ratio = c.ratio;
            store->m_funcPledgeRatio = [ratio](const std::string& market, const std::string& bond) {
                // Stays null for any other market or code, so the ratio takes effect only if the
                // release asks by the bond's code and not by the pledge code.
                CPledgeRatioInfoPtr r;
                if (market == "SH" && bond == SH_BOND) {
                    r = boost::make_shared<CPledgeRatioInfo>();
                    r->m_dConvertRatio = ratio;
                }
                return r;
            };
        }
        useLimit(c.limit);
        int direction = -7, offset = -7;
        EXPECT_EQ(c.volume, ask(store, SH_PLEDGE_CODE, 31, 100000, direction, offset)) << c.what;
        EXPECT_EQ(-7, direction) << "release carries the caller's flags";
        EXPECT_EQ(-7, offset);
    }
}

TEST_F(RepurchaseVolumeTest, ReleaseRoundsToTheTradeUnitAndNeedsAPledgeRecord) {
    CAccountDataPtr store = shAccount("release-unit");
    standardBonds(store, 3500, 0);
    pledged(store, 5000.0);
    useLimit("SH=1\n");
    // The 3 500 free standard bonds bind before the 5 000 pledged, and cutting them down to the
    // unit of 1 000 leaves 3 000.
    stockFee(store, "SH", SH_PLEDGE_CODE, 0.0, 0.0, 1, 1000);
    int direction = 0, offset = 0;
    EXPECT_EQ(3000, ask(store, SH_PLEDGE_CODE, 31, 100000, direction, offset));

    // Standard bonds alone are not enough: with no pledge record there is nothing to release.
    CAccountDataPtr unpledged = shAccount("release-none");
    standardBonds(unpledged, 3000, 0);
    EXPECT_EQ(0, ask(unpledged, SH_PLEDGE_CODE, 31, 100000, direction, offset));
}

// Working close orders count as frozen against the positions they will close.
TEST_F(RepurchaseVolumeTest, WorkingCloseOrdersHoldTheirVolumeAgainstThePositions) {
    CAccountDataPtr futures = account(1, "frozen-sell");
    hold(futures, "SHFE", "cu2605", '0', 800, false);
    workingClose(futures, "c1", "SHFE", "cu2605", OFFSET_CLOSE_YESTERDAY, 200);
    int direction = 0, offset = 0;
    // 800 held less the 200 of the working order gives 600, well under the 5 000 asked for, so the
    // frozen volume is what decides.
    EXPECT_EQ(600, calculator()->getOpVolume(futures, "SHFE", "cu2605", 19, '1', direction, offset, 0.0, 5000, false));
    EXPECT_EQ('4', offset);
    EXPECT_EQ(600.0, futures->getSingleOpVolume("SHFE", "cu2605", 19, '1', 0.0, 5000));

    CAccountDataPtr spread = account(1, "frozen-spread");
    // The combination reaches as far as its smaller leg, min(4, 6) = 4. The 2 held by the order on
    // m2609 are not taken off that figure but come back separately through the pointer.
    hold(spread, "DCE", "m2609", '0', 4, false);
    hold(spread, "DCE", "m2701", '1', 6, false);
    workingClose(spread, "l1", "DCE", "m2609", OFFSET_CLOSE, 2);
    // Starts at -1 so that a value never written cannot pass for a count.
    int frozen = -1;
    EXPECT_EQ(4, calculator()->getPosition(spread, "DCE", "SP m2609&m2701", '1', '1', '1', &frozen));
    EXPECT_EQ(2, frozen) << "the combination is frozen by what its legs' working orders hold";
}

}  // namespace
}  // namespace zavodurez
