// Volume between a parent account and its children: the parent's adjustable volume (its
// holdings less the children's), moves up as carved copies of the parent's holdings (never
// reduced), moves back out of the child, and the check of a list of moves.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/AdjustItems.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {
namespace {

// Fills in-memory account stores with holdings, runs the position calculator on them and reads the
// stores back. Data enters through hold, which files a holding in a store; a move described by
// item then goes through adjustPosition, or through addUp to the inner step, and holdings and
// volumeOf show what the child and parent hold afterwards. getParentCanAdjust gives the volume
// still free per instrument, and isCanAdjustPosition judges a list of moves against the same
// stores without making them. Each test opens its own stores under distinct ids, so the expected
// numbers follow from the hold calls above them and from earlier moves in that test.
typedef std::vector<CAccountDataPtr> Stores;

// Reaches the check the host never calls directly.
class Engine : public PositionCalculator {
public:
    using PositionCalculator::isCanAdjustPosition;
};

class ParentChildAdjust : public testkit::CalculatorFixture {
protected:
    // Files a long holding in the store and returns the same pointer, so a test can change the
    // record afterwards and the calculator sees the change. Open price 10 and last price 12 differ
    // on purpose: a cost of 10 a lot shows that the parent's cost was carried over, 12 a lot that
    // the last price was used.
    CPositionDetailPtr hold(const CAccountDataPtr& s, const std::string& market, const std::string& code,
                            const std::string& tradeId, int volume, bool today, int onRoad = 0, int canUse = 0,
                            int yesterday = 0) {
        CPositionDetailPtr h = testkit::makePosition(s->getAccountInfo(), market, code, volume, yesterday);
        h->m_strTradeID = tradeId;
        h->m_bIsToday = today;
        h->m_nOnRoadVolume = onRoad;
        h->m_nCanUseVolume = canUse;
        h->m_nFrozenVolume = 0;
        h->m_eSideFlag = SIDE_LONG;
        h->m_dOpenPrice = 10.0;
        h->m_dOpenCost = 10.0 * volume;
        h->m_dLastPrice = 12.0;
        // These figures start as INVALID_DOUBLE, so no test can expect an amount from them; open
        // price and open cost are the money fields the tests compare.
        h->m_dMargin = h->m_dMarketValue = h->m_dFloatProfit = h->m_dPositionCost = INVALID_DOUBLE;
        h->m_dPositionProfit = 0.0;
        h->m_dInstrumentValue = 12.0 * volume;
        s->setData(h);
        return h;
    }
    // The sign of the volume gives the direction: positive moves up from the parent's holdings
    // into the child, negative takes volume back out of the child. The today flag picks which
    // lots, today's or the earlier ones, the move draws on.
    static PositionAdjustItem item(const std::string& market, const std::string& code, int volume, bool today) {
        return testkit::adjustItem(market, code, volume, today);
    }
    // Keeps the order in which the store returns its records; tests that index held[0] and held[1]
    // depend on it. The cast gives null for a record of another class, which volumeOf would then
    // dereference.
    static std::vector<CPositionDetailPtr> holdings(const CAccountDataPtr& s) {
        std::vector<CPositionDetailPtr> out;
        for (const IDataPtr& r : s->getVector(CPositionDetail::TYPE_ID))
            out.push_back(boost::dynamic_pointer_cast<CPositionDetail>(r));
        return out;
    }
    static int volumeOf(const CAccountDataPtr& s) {
        int v = 0;
        for (const CPositionDetailPtr& h : holdings(s)) v += h->m_nVolume;
        return v;
    }
    // One move up under both locks, parent first, as adjustPosition takes them.
    bool addUp(const CAccountDataPtr& parent, const CAccountDataPtr& child, const PositionAdjustItem& move) {
        // Both locks are named locals so that they last until adjustAddPosition has returned; they
        // are then released in reverse, the child's first.
        CAccountData::Lock parentLock(parent);
        CAccountData::Lock childLock(child);
        return m_positions.adjustAddPosition(parent, child, move);
    }

    Engine m_positions;
};

TEST_F(ParentChildAdjust, ParentAdjustableVolume) {
    // Futures: one entry of today's and the earlier nets.
    CAccountDataPtr parent = startedStore(BROKER_TYPE_FUTURE, "pca-fp");
    CAccountDataPtr child = startedStore(BROKER_TYPE_FUTURE, "pca-fc");
    // The parent holds 5 of today and 4 earlier, the child 2 and 1, which leaves 5 - 2 = 3 and 4 -
    // 1 = 3. For al1709 it is 1 - 1 = 0.
    hold(parent, "SHFE", "cu1709", "T1", 5, true);
    hold(parent, "SHFE", "cu1709", "T0", 4, false);
    hold(parent, "SHFE", "al1709", "T2", 1, true);
    hold(child, "SHFE", "cu1709", "T1", 2, true);
    hold(child, "SHFE", "cu1709", "T0", 1, false);
    hold(child, "SHFE", "al1709", "T2", 1, true);
    std::vector<ParentStatics> out;
    m_positions.getParentCanAdjust(parent, {child}, out, false);
    ASSERT_EQ(1u, out.size()) << "al1709 has nothing left";
    EXPECT_EQ("cu1709", out[0].m_strInstrumentID);
    EXPECT_EQ(3, out[0].m_nTodayAdjustable);
    EXPECT_EQ(3, out[0].m_nYesterdayAdjustable);
    // The last argument decides whether entries with nothing left are listed: true brings al1709
    // back. The size is 2 and not 3 although out already held an entry, so the call replaces the
    // list instead of adding to it.
    m_positions.getParentCanAdjust(parent, {child}, out, true);
    EXPECT_EQ(2u, out.size());

    // Stock: children holding more on the road take the shortfall off the usable volume.
    CAccountDataPtr sp = startedStore(BROKER_TYPE_STOCK, "pca-sp");
    CAccountDataPtr sc = startedStore(BROKER_TYPE_STOCK, "pca-sc");
    // Parent: 2 on the road, 10 usable. Child: 5 on the road, 1 usable. On the road 2 - 5 is 3
    // short, so today's figure stops at 0 and the 3 come off the usable one: 10 - 1 - 3 = 6.
    hold(sp, "SH", "600000", "", 12, false, 2, 10);
    hold(sc, "SH", "600000", "", 6, false, 5, 1);
    m_positions.getParentCanAdjust(sp, {sc}, out, false);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0, out[0].m_nTodayAdjustable);
    EXPECT_EQ(6, out[0].m_nYesterdayAdjustable);
}

TEST_F(ParentChildAdjust, FuturesMoveUpCarvesTheParentsHoldingsInKeyOrder) {
    CAccountDataPtr parent = startedStore(BROKER_TYPE_FUTURE, "pca-up-p");
    CAccountDataPtr child = startedStore(BROKER_TYPE_FUTURE, "pca-up-c");
    // A move of 5 of today's lots takes T1 whole (3) and 2 of T2's 4. T0 is from an earlier day
    // and is passed over, although it has 9.
    hold(parent, "SHFE", "cu1709", "T1", 3, true);
    hold(parent, "SHFE", "cu1709", "T2", 4, true);
    hold(parent, "SHFE", "cu1709", "T0", 9, false);
    // The child already holds a piece of T1: the carved copy goes into it, its open price stays.
    CPositionDetailPtr own = hold(child, "SHFE", "cu1709", "T1", 1, true);
    // Set apart from the carved copy's 10 so that a recalculated price would show: the merged cost
    // is 10 + 30 = 40 over 4 lots, which would give 10, while the child's 11 has to stay.
    own->m_dOpenPrice = 11.0;
    const double depositBefore = child->getAccountDetail()->m_dDeposit;

    ASSERT_TRUE(m_positions.adjustPosition(parent, child, {item("SHFE", "cu1709", 5, true)}));
    EXPECT_EQ(16, volumeOf(parent)) << "the parent is never reduced";
    const std::vector<CPositionDetailPtr> held = holdings(child);
    ASSERT_EQ(2u, held.size());
    EXPECT_EQ("T1", held[0]->m_strTradeID);
    EXPECT_EQ(4, held[0]->m_nVolume);
    EXPECT_DOUBLE_EQ(11.0, held[0]->m_dOpenPrice) << "a futures merge keeps the open price";
    EXPECT_DOUBLE_EQ(40.0, held[0]->m_dOpenCost);
    EXPECT_EQ("T2", held[1]->m_strTradeID);
    EXPECT_EQ(2, held[1]->m_nVolume) << "the last holding only in part";
    EXPECT_EQ(child->getAccountInfo(), held[1]->m_accountInfo);
    // T2 was filed with a cost of 40 for 4 lots, so the 2 lots taken carry 40 x 2 / 4 = 20.
    EXPECT_DOUBLE_EQ(20.0, held[1]->m_dOpenCost) << "futures money scales with the volume taken";
    EXPECT_DOUBLE_EQ(depositBefore + 5 * 12.0, child->getAccountDetail()->m_dDeposit) << "volume x last price";

    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    // The parent has 3 + 4 = 7 lots of today, one too few for 8. The 9 earlier lots do not help,
    // and the error is logged under the child's key.
    EXPECT_FALSE(m_positions.adjustPosition(parent, child, {item("SHFE", "cu1709", 8, true)}));
    EXPECT_EQ(1, log.count("adjustAddPosition, 母账户可调持仓不足, accountKey: " + child->getAccountInfo()->getKey()));
    // Still the 4 of T1 and 2 of T2 from the first move: the shortage is found before part of the
    // 8 lots is filed.
    EXPECT_EQ(6, volumeOf(child)) << "nothing written when the parent falls short";
}

TEST_F(ParentChildAdjust, StockMovesUpAtTheLastPrice) {
    // The last three numbers are what the child's new holding must show, not what the parent is
    // given.
    struct Case {
        const char* name;
        // Used for both stores of the case, the parent's as well as the child's.
        int childType;
        const char* market;
        bool today;
        int onRoad, canUse, yesterday;
    };
    const std::vector<Case> cases = {
        {"stock today: on the road", BROKER_TYPE_STOCK, "SH", true, 3, 0, 0},
        {"stock earlier: usable", BROKER_TYPE_STOCK, "SH", false, 0, 3, 3},
        {"stock connect: usable", BROKER_TYPE_HGT, "HGT", false, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr parent = startedStore(c.childType, std::string("pca-s-p-") + c.name);
        CAccountDataPtr child = startedStore(c.childType, std::string("pca-s-c-") + c.name);
        // A today move takes from on-road holdings only, up to their whole volume.
        hold(parent, c.market, "600000", "A", 5, false, 0, 5);
        // For the today case A has nothing on the road and is skipped, while B gives 3 lots though
        // just 1 of its 5 is on the road. For the earlier cases A comes first and covers the 3
        // alone.
        hold(parent, c.market, "600000", "B", 5, false, 1, 4);
        ASSERT_TRUE(addUp(parent, child, item(c.market, "600000", 3, c.today)));
        const std::vector<CPositionDetailPtr> held = holdings(child);
        ASSERT_EQ(1u, held.size());
        // The copy keeps the trade id of the holding it was carved from, which tells which of the
        // two was used.
        EXPECT_EQ(c.today ? "B" : "A", held[0]->m_strTradeID);
        EXPECT_EQ(3, held[0]->m_nVolume);
        EXPECT_EQ(c.onRoad, held[0]->m_nOnRoadVolume);
        EXPECT_EQ(c.canUse, held[0]->m_nCanUseVolume);
        // Both parent holdings are filed with a yesterday volume of 0, so the 3 expected for the
        // earlier stock move is set by the move and not scaled from the parent.
        EXPECT_EQ(c.yesterday, held[0]->m_nYesterdayVolume);
        if (c.childType == BROKER_TYPE_STOCK) {
            // The parent's open price is 10, but a stock copy is opened at the last price: 3 x 12
            // = 36. Stock Connect is left out of this price check.
            EXPECT_DOUBLE_EQ(12.0, held[0]->m_dOpenPrice);
            EXPECT_DOUBLE_EQ(36.0, held[0]->m_dOpenCost);
        }
    }

    // A Stock Connect holding that takes a copy in gains the volume, not the usable volume.
    CAccountDataPtr parent = startedStore(BROKER_TYPE_HGT, "pca-hgt-p");
    CAccountDataPtr child = startedStore(BROKER_TYPE_HGT, "pca-hgt-c");
    hold(parent, "HGT", "00700", "A", 5, false, 0, 5);
    hold(child, "HGT", "00700", "Z", 2, false, 0, 2);
    ASSERT_TRUE(addUp(parent, child, item("HGT", "00700", 3, false)));
    // The trade ids differ, A and Z, yet one holding remains: here the copy merges into what the
    // child has, where the futures move above filed T2 as a holding of its own.
    ASSERT_EQ(1u, holdings(child).size());
    EXPECT_EQ(5, holdings(child)[0]->m_nVolume);
    EXPECT_EQ(2, holdings(child)[0]->m_nCanUseVolume);
}

TEST_F(ParentChildAdjust, MoveBackOutOfAStockChild) {
    CAccountDataPtr parent = startedStore(BROKER_TYPE_STOCK, "pca-dn-p");
    CAccountDataPtr child = startedStore(BROKER_TYPE_STOCK, "pca-dn-c");
    hold(child, "SH", "600000", "", 10, false, 0, 10, 10);
    const double withdrawBefore = child->getAccountDetail()->m_dWithdraw;
    // The parent store is empty and the move still succeeds, so taking back depends on what the
    // child holds. 4 shares leave at the last price 12, which is 48 off the cost and onto the
    // withdrawals.
    ASSERT_TRUE(m_positions.adjustPosition(parent, child, {item("SH", "600000", -4, false)}));
    CPositionDetailPtr h = holdings(child).at(0);
    EXPECT_EQ(6, h->m_nVolume);
    EXPECT_EQ(6, h->m_nCanUseVolume);
    EXPECT_EQ(6, h->m_nYesterdayVolume);
    EXPECT_DOUBLE_EQ(100.0 - 48.0, h->m_dOpenCost) << "taken out at the last price";
    // The open price is worked out again from what is left, 52 over 6 shares, so selling above
    // cost lowers it from 10 to about 8.67.
    EXPECT_DOUBLE_EQ(52.0 / 6, h->m_dOpenPrice);
    EXPECT_DOUBLE_EQ(withdrawBefore + 48.0, child->getAccountDetail()->m_dWithdraw);

    // Emptied: the holding goes. Then a list with a short item (nothing on the road) fails, the
    // later item still runs.
    ASSERT_TRUE(m_positions.adjustPosition(parent, child, {item("SH", "600000", -6, false)}));
    EXPECT_TRUE(holdings(child).empty());
    hold(child, "SH", "600001", "", 2, false, 0, 2, 2);
    hold(child, "SH", "600002", "", 2, false, 0, 2, 2);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    // A false result does not mean that nothing was written: the items run one by one, and a
    // failure neither stops the later ones nor undoes them.
    EXPECT_FALSE(m_positions.adjustPosition(parent, child, {item("SH", "600001", -3, true), item("SH", "600002", -2, false)}));
    EXPECT_EQ(1, log.count("adjustSubPosition, 子账户可调持仓不足"));
    ASSERT_EQ(1u, holdings(child).size()) << "600002 emptied and gone after the failing item";
    EXPECT_EQ("600001", holdings(child)[0]->m_strInstrumentID);
}

TEST_F(ParentChildAdjust, CheckOfAListOfMoves) {
    CAccountDataPtr parent = startedStore(BROKER_TYPE_HGT, "pca-chk-p");
    CAccountDataPtr child = startedStore(BROKER_TYPE_HGT, "pca-chk-c");
    hold(parent, "HGT", "00700", "", 5, false, 0, 5);
    // A today move up of Stock Connect compares with the usable (earlier) figure.
    EXPECT_TRUE(m_positions.isCanAdjustPosition(parent, {child}, child, {item("HGT", "00700", 5, true)}));
    // The holding has 5 usable and 0 on the road. The item says today, yet 5 passes and 6 fails,
    // so the usable 5 is the limit.
    EXPECT_FALSE(m_positions.isCanAdjustPosition(parent, {child}, child, {item("HGT", "00700", 6, true)}));

    // Shanghai take-back: only the first matching holding counts.
    CAccountDataPtr sp = startedStore(BROKER_TYPE_STOCK, "pca-chk-sp");
    CAccountDataPtr sc = startedStore(BROKER_TYPE_STOCK, "pca-chk-sc");
    hold(sc, "SH", "600000", "A", 1, false, 0, 1, 1);
    hold(sc, "SH", "600000", "B", 9, false, 0, 9, 9);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    // A and B hold 10 together, enough for 5, but A comes first with 1 and decides the answer.
    EXPECT_FALSE(m_positions.isCanAdjustPosition(sp, {sc}, sc, {item("SH", "600000", -5, false)}));
    EXPECT_EQ(1, log.count("isCanAdjustPosition, CanAdjustPositionVloume is short of, accountKey: " +
                           sc->getAccountInfo()->getKey()));

    // Futures take-back sums the holdings of the item's day; volume 0 still needs a holding.
    CAccountDataPtr fp = startedStore(BROKER_TYPE_FUTURE, "pca-chk-fp");
    CAccountDataPtr fc = startedStore(BROKER_TYPE_FUTURE, "pca-chk-fc");
    // The child store is still empty here, so even a volume of 0 is refused; once T0 is filed, the
    // same volume for earlier lots passes.
    EXPECT_FALSE(m_positions.isCanAdjustPosition(fp, {fc}, fc, {item("SHFE", "cu1709", 0, true)}));
    hold(fc, "SHFE", "cu1709", "T1", 2, true);
    hold(fc, "SHFE", "cu1709", "T2", 3, true);
    hold(fc, "SHFE", "cu1709", "T0", 7, false);
    EXPECT_TRUE(m_positions.isCanAdjustPosition(fp, {fc}, fc, {item("SHFE", "cu1709", -5, true)}));
    // T1 and T2 give 2 + 3 = 5 lots of today. The 7 earlier lots of T0 are not counted, so 6
    // fails.
    EXPECT_FALSE(m_positions.isCanAdjustPosition(fp, {fc}, fc, {item("SHFE", "cu1709", -6, true)}));
    EXPECT_TRUE(m_positions.isCanAdjustPosition(fp, {fc}, fc, {item("SHFE", "cu1709", 0, false)}));
}

// The table read again after moves up and back, a holding removed and one changed and filed
// again: it follows the children's holdings as they stand.
TEST_F(ParentChildAdjust, AdjustableVolumeFollowsEveryChangeOfTheChildren) {
    CAccountDataPtr parent = startedStore(BROKER_TYPE_FUTURE, "pca-follow-p");
    CAccountDataPtr child = startedStore(BROKER_TYPE_FUTURE, "pca-follow-c");
    CAccountDataPtr other = startedStore(BROKER_TYPE_FUTURE, "pca-follow-o");
    hold(parent, "SHFE", "cu1709", "T1", 6, true);
    hold(parent, "SHFE", "cu1709", "T0", 4, false);
    CPositionDetailPtr otherHolds = hold(other, "SHFE", "cu1709", "T0", 1, false);
    // Builds the table anew on each call, as today's figure and the earlier one. Anything but
    // exactly one entry gives -1, -1, which cannot be mistaken for a real result.
    const auto adjustable = [&]() {
        std::vector<ParentStatics> out;
        m_positions.getParentCanAdjust(parent, {child, other}, out, false);
        return out.size() == 1 ? std::make_pair(out[0].m_nTodayAdjustable, out[0].m_nYesterdayAdjustable)
                               : std::make_pair(-1, -1);
    };
    // Today 6 with no child holding any; earlier 4 - 1 held by the other child = 3.
    EXPECT_EQ(std::make_pair(6, 3), adjustable());

    ASSERT_TRUE(m_positions.adjustPosition(parent, child, {item("SHFE", "cu1709", 2, true)}));
    ASSERT_TRUE(m_positions.adjustPosition(parent, child, {item("SHFE", "cu1709", 3, false)}));
    // The parent's holdings stay at 6 and 4 and the figures fall because the child's grow: 6 - 2 =
    // 4 and 4 - 3 - 1 = 0. The entry stays listed since today's figure is above zero.
    EXPECT_EQ(std::make_pair(4, 0), adjustable());
    ASSERT_TRUE(m_positions.adjustPosition(parent, child, {item("SHFE", "cu1709", -1, true)}));
    // The lot taken back out of the child is free again: 6 - 1 = 5.
    EXPECT_EQ(std::make_pair(5, 0), adjustable());

    otherHolds->m_nVolume = 0;  // changed in place and filed again
    other->updateData(otherHolds);
    // With the other child's earlier lot gone, 4 - 3 = 1 is free.
    EXPECT_EQ(std::make_pair(5, 1), adjustable());
    other->removeData(otherHolds);
    hold(other, "SHFE", "cu1709", "T1", 2, true);
    // The other child's new 2 lots of today count at once: 6 - 1 - 2 = 3.
    EXPECT_EQ(std::make_pair(3, 1), adjustable());
}

// The check reads only the instruments of its items, and agrees with the whole table: an item
// of an entry's adjustable volume passes, one lot more fails, alone or beside another item.
TEST_F(ParentChildAdjust, CheckAgreesWithTheWholeTable) {
    for (int broker : {BROKER_TYPE_FUTURE, BROKER_TYPE_STOCK}) {
        SCOPED_TRACE(broker);
        // The broker type is part of the id, so the second round does not meet the stores of the
        // first.
        const std::string id = "pca-agree-" + std::to_string(broker);
        CAccountDataPtr parent = startedStore(broker, id + "p");
        CAccountDataPtr first = startedStore(broker, id + "c1");
        CAccountDataPtr second = startedStore(broker, id + "c2");
        const std::string market = broker == BROKER_TYPE_FUTURE ? "SHFE" : "SZ";
        // In the futures round cu1709 comes to 10 - 3 = 7 today and 6 - 2 = 4 earlier, al1709 to 4
        // - 1 = 3 today, and zn1709 to 9 earlier.
        hold(parent, market, "cu1709", "T1", 10, true, 7, 3);
        hold(parent, market, "cu1709", "T2", 6, false, 0, 6, 6);
        hold(parent, market, "al1709", "T3", 4, true, 4, 0);
        hold(parent, market, "zn1709", "T4", 9, false, 0, 9, 9);
        hold(first, market, "cu1709", "T1", 3, true, 2, 1);
        hold(second, market, "al1709", "T3", 1, true, 1, 0);
        hold(second, market, "cu1709", "T2", 2, false, 0, 2, 2);
        const std::vector<CAccountDataPtr> children = {first, second};
        std::vector<ParentStatics> table;
        m_positions.getParentCanAdjust(parent, children, table, false);
        // There must be at least one entry for each of the three instruments; an empty table would
        // let the loop below pass without checking anything.
        ASSERT_LE(3u, table.size());
        // One of zn1709's 9 free earlier lots passes by itself, so the result of a pair depends on
        // the item beside it.
        const PositionAdjustItem other = item(market, "zn1709", 1, false);
        std::vector<std::string> seen;
        for (const ParentStatics& s : table) {
            // An item is judged by the first entry of its position.
            if (std::find(seen.begin(), seen.end(), s.m_strInstrumentID) != seen.end()) continue;
            seen.push_back(s.m_strInstrumentID);
            for (bool today : {true, false}) {
                const int can = today ? s.m_nTodayAdjustable : s.m_nYesterdayAdjustable;
                // Nothing is free on this side, as with al1709's earlier lots in the futures
                // round, so there is no fitting volume to try.
                if (can <= 0) continue;
                SCOPED_TRACE(s.m_strInstrumentID + (today ? " today" : " earlier"));
                const PositionAdjustItem fits = item(market, s.m_strInstrumentID, can, today);
                const PositionAdjustItem over = item(market, s.m_strInstrumentID, can + 1, today);
                EXPECT_TRUE(m_positions.isCanAdjustPosition(parent, children, first, {fits}));
                EXPECT_FALSE(m_positions.isCanAdjustPosition(parent, children, first, {over}));
                // When the entry is zn1709 itself, the list asks for 1 and 9 earlier lots with 9
                // free and must still pass: each item is compared with the free volume by itself,
                // not with the sum of the list.
                EXPECT_TRUE(m_positions.isCanAdjustPosition(parent, children, first, {other, fits}));
                // The failing item stands second, so a check that stopped at the first passing
                // item would be caught here.
                EXPECT_FALSE(m_positions.isCanAdjustPosition(parent, children, first, {other, over}));
            }
        }
    }
}

}  // namespace
}  // namespace zavodurez
