// The store's margin on each side of a product for the bigger-side rule, kept as statistics,
// orders and fee records change: every answer must equal a full walk over the three record maps.
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "kit/store/StoreFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {
namespace {

using testkit::makeInstrumentFee;
using testkit::makePrice;

typedef std::pair<double, double> Sums;  // (long, short)

// The reference: every statistic and order of the market and product, by direction, leaving out
// the codes whose fee record's instrument is flagged out of the rule.
Sums walk(const CAccountDataPtr& store, const std::string& market, const std::string& product) {
    // Held for the whole walk, so the three maps are read as one state of the store.
    CAccountData::Lock lock(store);
    // Only the code is remembered, not the market, so one flagged fee record leaves its code out
    // on every market.
    std::set<std::string> leftOut;
    for (const auto& entry : store->viewMapData(CInstrumentFee::TYPE_ID))
        if (const CInstrumentFee* fee = dynamic_cast<const CInstrumentFee*>(entry.second.get()))
            if (fee->m_instrumentDetail && fee->m_instrumentDetail->m_eBigSideMargin == BIG_SIDE_MARGIN_EXCLUDED)
                leftOut.insert(fee->m_instrumentDetail->m_strInstrumentID);
    Sums sums(0.0, 0.0);
    // Any other direction is dropped, so a record with direction 0 changes neither side.
    const auto add = [&](int direction, double amount) {
        if (direction == ENTRUST_BUY) sums.first += amount;
        if (direction == ENTRUST_SELL) sums.second += amount;
    };
    // Statistics bring their used margin and orders their frozen margin; both are added into the
    // same pair, side by side.
    for (const auto& entry : store->viewMapData(CPositionStatics::TYPE_ID))
        if (const CPositionStatics* s = dynamic_cast<const CPositionStatics*>(entry.second.get()))
            if (s->m_strExchangeID == market && s->m_strProductID == product && !leftOut.count(s->m_strInstrumentID))
                add(s->m_nDirection, s->m_dUsedMargin);
    for (const auto& entry : store->viewMapData(COrderDetail::TYPE_ID))
        if (const COrderDetail* o = dynamic_cast<const COrderDetail*>(entry.second.get()))
            if (o->m_strExchangeID == market && o->m_strProductId == product && !leftOut.count(o->m_strInstrumentID))
                add(o->m_nDirection, o->m_dFrozenMargin);
    return sums;
}

Sums indexed(const CAccountDataPtr& store, const std::string& market, const std::string& product) {
    // Starts from -1 so that an answer that was never written cannot pass for a product without
    // records, whose sums are 0.
    Sums sums(-1.0, -1.0);
    store->getBigSideMarginSums(market, product, sums.first, sums.second);
    return sums;
}

class BigSideMarginIndexTest : public testkit::StoreFixture {
protected:
    // Only builds the record; the caller files it. The margin is not part of the key, so a later
    // object with the same market, code, product and side can replace or remove the earlier one
    // whatever its amount.
    CPositionStaticsPtr statistic(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                                  const std::string& product, int direction, double margin, bool today = true) {
        CPositionStaticsPtr s = boost::make_shared<CPositionStatics>();
        s->m_accountInfo = store->getAccountInfo();
        s->m_strExchangeID = market;
        s->m_strProductID = product;
        s->m_strInstrumentID = code;
        s->m_nDirection = direction;
        s->m_nHedgeFlag = HEDGE_SPECULATION;
        s->m_bIsToday = today;
        s->m_dUsedMargin = margin;
        return s;
    }
    // The system id is "sys" plus the reference, so a test can remove an order by a name it can
    // rebuild.
    COrderDetailPtr order(const CAccountDataPtr& store, const std::string& ref, const std::string& market,
                          const std::string& code, const std::string& product, int direction, double margin) {
        COrderDetailPtr o = testkit::makeOrder(store->getAccountInfo(), ref, "sys" + ref, market, code);
        o->m_strProductId = product;
        o->m_nDirection = direction;
        o->m_dFrozenMargin = margin;
        return o;
    }
    // The product is fixed to "cu" whatever the code. The sums do not depend on it, because fee
    // records are matched to statistics and orders by instrument code.
    CInstrumentFeePtr fee(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                          int bigSide) {
        CInstrumentFeePtr f = makeInstrumentFee(store->getAccountInfo(), market, code, "cu");
        f->m_instrumentDetail->m_eBigSideMargin = bigSide;
        return f;
    }
};

TEST_F(BigSideMarginIndexTest, SumsFollowFiledReplacedAndRemovedRecords) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "bigside-script");
    store->setData(statistic(store, "SHFE", "cu2605", "cu", ENTRUST_BUY, 50000.0));
    store->setData(statistic(store, "SHFE", "cu2605", "cu", ENTRUST_SELL, 20000.0));
    store->setData(order(store, "1", "SHFE", "cu2607", "cu", ENTRUST_SELL, 5000.0));
    store->setData(statistic(store, "SHFE", "al2605", "al", ENTRUST_BUY, 7000.0));
    store->setData(statistic(store, "DCE", "m2609", "cu", ENTRUST_BUY, 900.0));
    // Long is the one buy statistic. Short is 20000 from the sell statistic plus the 5000 frozen
    // by the order on the other contract, cu2607.
    EXPECT_EQ(Sums(50000.0, 25000.0), indexed(store, "SHFE", "cu"));
    EXPECT_EQ(Sums(7000.0, 0.0), indexed(store, "SHFE", "al"));
    EXPECT_EQ(Sums(0.0, 0.0), indexed(store, "DCE", "cu")) << "only the exchanges of the rule are kept";

    CInstrumentFeePtr leftOut = fee(store, "SHFE", "cu2607", BIG_SIDE_MARGIN_EXCLUDED);
    store->setData(leftOut);
    EXPECT_EQ(Sums(50000.0, 20000.0), indexed(store, "SHFE", "cu")) << "an instrument left out adds nothing";
    // The store was given this very object, so the old flag is gone before updateData runs, and
    // the index cannot learn from the record how it counted before.
    leftOut->m_instrumentDetail->m_eBigSideMargin = BIG_SIDE_MARGIN_ON;
    store->updateData(leftOut);
    EXPECT_EQ(Sums(50000.0, 25000.0), indexed(store, "SHFE", "cu")) << "and counts again once its fee says so";
    store->setData(fee(store, "CFFEX", "cu2607", BIG_SIDE_MARGIN_EXCLUDED));
    EXPECT_EQ(Sums(50000.0, 20000.0), indexed(store, "SHFE", "cu")) << "left out by its code, on any market";

    store->updateData(statistic(store, "SHFE", "cu2605", "cu", ENTRUST_SELL, 30000.0));
    // Same reference, other product: the order's 5000 must leave cu and join al. They do not show
    // up in al yet, because the CFFEX fee record still leaves cu2607 out.
    store->updateData(order(store, "1", "SHFE", "cu2607", "al", ENTRUST_SELL, 5000.0));
    EXPECT_EQ(Sums(50000.0, 30000.0), indexed(store, "SHFE", "cu")) << "replaced under their keys";
    EXPECT_EQ(Sums(7000.0, 0.0), indexed(store, "SHFE", "al")) << "the moved order is still left out";
    // The freshly built fee serves only for its key. Once the stored record is gone, the SHFE one
    // is the only fee record left for cu2607. Its flag is on, so the order's 5000 appear on the
    // short side of al.
    store->removeData(store->getData(CInstrumentFee::TYPE_ID,
                                     fee(store, "CFFEX", "cu2607", BIG_SIDE_MARGIN_EXCLUDED)->getKey()));
    EXPECT_EQ(Sums(7000.0, 5000.0), indexed(store, "SHFE", "al"));

    store->removeOrder("sys1");
    EXPECT_EQ(Sums(7000.0, 0.0), indexed(store, "SHFE", "al"));
    // Removal goes by key: this new object has margin 0, yet the stored 50000 must be taken off.
    store->removeData(statistic(store, "SHFE", "cu2605", "cu", ENTRUST_BUY, 0.0));
    EXPECT_EQ(Sums(0.0, 30000.0), indexed(store, "SHFE", "cu"));

    CPositionStaticsPtr changed = boost::dynamic_pointer_cast<CPositionStatics>(
        store->getData(CPositionStatics::TYPE_ID, statistic(store, "SHFE", "cu2605", "cu", ENTRUST_SELL, 0)->getKey()));
    ASSERT_TRUE(changed);
    // Overwrites the old 30000 before the record is filed again, so the amount to take off the sum
    // can no longer be read from the record. The index has to know by itself what it had counted.
    // 12500.25 is exact in binary, so comparing with equality is sound.
    changed->m_dUsedMargin = 12500.25;
    store->setData(changed);
    EXPECT_EQ(Sums(0.0, 12500.25), indexed(store, "SHFE", "cu")) << "changed in place and filed again";

    store->clear();
    EXPECT_EQ(Sums(0.0, 0.0), indexed(store, "SHFE", "cu"));
}

TEST_F(BigSideMarginIndexTest, MapsChangedThroughTheirReferencesAreReadAgain) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "bigside-direct");
    store->setData(statistic(store, "SHFE", "cu2605", "cu", ENTRUST_BUY, 1000.0));
    ASSERT_EQ(Sums(1000.0, 0.0), indexed(store, "SHFE", "cu"));

    CPositionStaticsPtr direct = statistic(store, "SHFE", "cu2605", "cu", ENTRUST_SELL, 400.0);
    {
        // Covers the live map for as long as it is written to. The braces end both the lock and
        // the reference before the sums are asked for.
        CAccountData::Lock lock(store);
        // The entry goes in through the map itself, not through setData or updateData, so the
        // index is not handed the new record and has to notice that the map was changed.
        CAccountData::LiveRecords statistics = store->getMapDataRef(CPositionStatics::TYPE_ID);
        statistics[direct->getKey()] = direct;
    }
    EXPECT_EQ(Sums(1000.0, 400.0), indexed(store, "SHFE", "cu")) << "filed straight into the map";
    {
        CAccountData::Lock lock(store);
        store->getMapDataRef(CPositionStatics::TYPE_ID).erase(direct->getKey());
        CAccountData::LiveRecords orders = store->getMapDataRef(COrderDetail::TYPE_ID);
        // A map entry can hold a null pointer. The walk passes over it because its cast yields
        // null, and the index must do the same.
        orders["no record"] = IDataPtr();
    }
    EXPECT_EQ(Sums(1000.0, 0.0), indexed(store, "SHFE", "cu")) << "erased, and an entry without a record";
    {
        CAccountData::Lock lock(store);
        CAccountData::LiveRecords fees = store->getMapDataRef(CInstrumentFee::TYPE_ID);
        // The map key is not built from the record, so the index must go by the record's contents.
        // Its code, cu2605, is the only one with margin left, so both sides drop to 0.
        fees["direct fee"] = fee(store, "SHFE", "cu2605", '0');
    }
    EXPECT_EQ(Sums(0.0, 0.0), indexed(store, "SHFE", "cu")) << "a fee record filed straight into its map";

    // Holds a single CFFEX statistic and nothing else, so after the swap the sums must gain the
    // new product and also lose the old one.
    CAccountData::TypeRecordMap replacement;
    CPositionStaticsPtr other = statistic(store, "CFFEX", "IF2606", "IF", ENTRUST_SELL, 3000.0);
    replacement[CPositionStatics::TYPE_ID][other->getKey()] = other;
    store->setDatas(replacement);
    EXPECT_EQ(Sums(0.0, 3000.0), indexed(store, "CFFEX", "IF")) << "all maps replaced";
    EXPECT_EQ(Sums(0.0, 0.0), indexed(store, "SHFE", "cu"));
}

TEST_F(BigSideMarginIndexTest, RandomChangesBetweenQuestionsAnswerAsTheFullWalk) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "bigside-random");
    struct Instrument {
        const char* market;
        const char* code;
        const char* product;
    };
    // SF and SHFE share the code cu2605, and DCE lies outside the exchanges kept, so records that
    // must not count for the pairs asked below are mixed in with those that do.
    const Instrument instruments[] = {
        {"SHFE", "cu2605", "cu"}, {"SHFE", "cu2607", "cu"}, {"SHFE", "al2605", "al"},
        {"CFFEX", "IF2606", "IF"}, {"SF", "cu2605", "cu"}, {"DCE", "m2609", "m"},
    };
    // DCE is not asked about: the index answers 0 there, while the walk would count its records.
    // SHFE with "m" matches no instrument above and gets records only when code and product are
    // drawn or changed apart from each other.
    const std::pair<const char*, const char*> asked[] = {{"SHFE", "cu"}, {"SHFE", "al"}, {"CFFEX", "IF"}, {"SHFE", "m"}};
    const char* const products[] = {"cu", "al", "IF", "m"};
    // A record with direction 0 is filed like the others and must add to neither sum.
    const int directions[] = {ENTRUST_BUY, ENTRUST_SELL, 0};

    // The seed is fixed, so the generator gives the same numbers on every run and a failing step
    // can be reached again.
    std::mt19937 random(20260);
    // n must not be 0, as the remainder would be undefined. Draws from a container are therefore
    // guarded by a check that it is not empty.
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // Quarters sum exactly, so the walk's running sums are exact too; now and then a margin is unset.
    const auto margin = [&]() { return pick(20) == 0 ? INVALID_DOUBLE : static_cast<double>(pick(400000)) * 0.25; };
    // Hands out the stored record itself, not a copy, so cases 2 and 8 change it inside the store
    // before it is filed again. Null means that the type has no records, and the callers test for
    // it.
    const auto anyRecord = [&](int typeId) {
        std::vector<IDataPtr> records = store->getVector(typeId);
        return records.empty() ? IDataPtr() : records[pick(records.size())];
    };
    // The sums must come out right by either way of filing, so chance picks one.
    const auto file = [&](const IDataPtr& record) {
        if (pick(2))
            store->setData(record);
        else
            store->updateData(record);
    };

    // Each step takes one action and then compares all the asked pairs, so a failure points to the
    // action that caused it.
    for (int step = 0; step < 3000; ++step) {
        const Instrument& in = instruments[pick(6)];
        // One draw in five takes the product from the whole list, which can put a code under a
        // product that is not its own.
        const char* product = pick(5) == 0 ? products[pick(4)] : in.product;
        const int action = static_cast<int>(pick(12));
        switch (action) {
            case 0:
            case 1:
                file(statistic(store, in.market, in.code, product, directions[pick(3)], margin(), pick(2)));
                break;
            case 2:  // changed in place (margin, product), then filed again
                // The product can change along with the margin. The old amount then has to leave
                // one product's sum while the new amount enters another's.
                if (CPositionStaticsPtr s = boost::dynamic_pointer_cast<CPositionStatics>(anyRecord(CPositionStatics::TYPE_ID))) {
                    s->m_dUsedMargin = margin();
                    if (pick(3) == 0) s->m_strProductID = product;
                    file(s);
                }
                break;
            case 3:
                if (IDataPtr s = anyRecord(CPositionStatics::TYPE_ID)) store->removeData(s);
                break;
            case 4:
            case 5:  // a new order, or another one (market, code, product, side) under a known key
                // With only sixty references, known keys come up again and again, so a filing
                // often replaces an order instead of adding one.
                file(order(store, std::to_string(pick(60)), in.market, in.code, product, directions[pick(3)],
                           margin()));
                break;
            case 6:
                // There may be no order with this id at the moment; the call must then leave the
                // sums alone.
                store->removeOrder("sys" + std::to_string(pick(60)));
                break;
            case 7:
                store->setData(fee(store, in.market, in.code, pick(2) ? BIG_SIDE_MARGIN_EXCLUDED : BIG_SIDE_MARGIN_ON));
                break;
            case 8:  // a stored fee's instrument changes its flag, then the record is filed again
                if (CInstrumentFeePtr f = boost::dynamic_pointer_cast<CInstrumentFee>(anyRecord(CInstrumentFee::TYPE_ID))) {
                    // Flips the flag in place, so the margins of this code must enter or leave the
                    // sums although no statistic or order has changed.
                    f->m_instrumentDetail->m_eBigSideMargin =
                        f->m_instrumentDetail->m_eBigSideMargin == BIG_SIDE_MARGIN_ON ? BIG_SIDE_MARGIN_EXCLUDED
                                                                                      : BIG_SIDE_MARGIN_ON;
                    file(f);
                }
                break;
            case 9:
                if (IDataPtr f = anyRecord(CInstrumentFee::TYPE_ID)) store->removeData(f);
                break;
            case 10: {  // straight through the map reference: a new key in, or an entry out
                CAccountData::Lock lock(store);
                CAccountData::LiveRecords map = store->getMapDataRef(pick(2) ? CPositionStatics::TYPE_ID : COrderDetail::TYPE_ID);
                CPositionStaticsPtr s = statistic(store, in.market, in.code, product, directions[pick(2)], margin());
                s->m_strExpireDate = "direct" + std::to_string(step);
                // An empty map forces the insert, as there is nothing to erase and pick(0) is not
                // allowed.
                if (pick(2) || map.empty()) {
                    // Fetched separately because map may be the order map, where a statistic does
                    // not belong.
                    CAccountData::LiveRecords statistics = store->getMapDataRef(CPositionStatics::TYPE_ID);
                    statistics[s->getKey()] = s;
                } else
                    map.erase(std::next(map.begin(), pick(map.size())));
                break;
            }
            default:
                // Reached for action 11 only. One time in forty the maps are copied and put back
                // whole; otherwise the store stays as it is and the same questions are asked
                // again.
                if (pick(40) == 0) {
                    // The maps are copied, but their entries are pointers, so the store gets the
                    // same record objects back in new maps.
                    CAccountData::TypeRecordsView all = store->viewDatas();
                    store->setDatas(CAccountData::TypeRecordMap(*all));
                }
                break;
        }
        for (const auto& a : asked) {
            SCOPED_TRACE(std::string(a.first) + " " + a.second + ", step " + std::to_string(step) + ", action " +
                         std::to_string(action));
            // Stops at the first difference, which keeps the report on the step where the index
            // went wrong and not on the ones after it.
            ASSERT_EQ(walk(store, a.first, a.second), indexed(store, a.first, a.second));
        }
    }
}

TEST_F(BigSideMarginIndexTest, ASpreadOrderMarginSetByTheFundsPassCounts) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "bigside-spread");
    // The margin is unset when the order is filed, so the index first counts INVALID_DOUBLE for it
    // and must let go of that figure later.
    COrderDetailPtr spread = order(store, "1", "SHFE", "SP cu2605&cu2607", "cu", ENTRUST_SELL, INVALID_DOUBLE);
    spread->m_nSecondaryStatus = '1';  // working
    spread->m_nOffsetFlag = OFFSET_OPEN;
    store->setData(spread);
    ASSERT_EQ(Sums(0.0, INVALID_DOUBLE), indexed(store, "SHFE", "cu")) << "an unset margin counts as it stands";

    double frozen = 0.0, current = 0.0;
    // Held to the end of the test. walk locks the store again further down on the same thread, so
    // this relies on a lock that its holder can take twice.
    CAccountData::Lock lock(store);
    // The vectors hold pointers to the stored records, so the pass writes the frozen margin into
    // the order inside the store. The test does not file the order again, and the next question
    // must still see the new amount.
    DataHelper::calcSingleMargin(store->getVector(CPositionDetail::TYPE_ID), store->getVector(COrderDetail::TYPE_ID),
                                 std::vector<IDataPtr>(), frozen, current, 0, store);
    ASSERT_NE(INVALID_DOUBLE, spread->m_dFrozenMargin) << "the pass sets the margin in place";
    // Compared with the walk and not with a fixed number, since the amount is worked out by the
    // pass.
    EXPECT_EQ(walk(store, "SHFE", "cu"), indexed(store, "SHFE", "cu"));
}

// Applies quotes as the position engine's price refresh does: the quoted statistics' margins move
// with the price in place, and nothing is filed.
class RevaluingCalculator : public testkit::RecordingCalculator {
public:
    // Both overloads, a single quote and a batch, end in revalue, so the two rounds of the test
    // below differ only in how the quote arrives.
    void updatePrice(AccountPtr account, boost::shared_ptr<CPriceData> price) override { revalue(account, *price); }
    void updatePrice(AccountPtr account, const PriceMap& prices) override {
        for (const auto& entry : prices) revalue(account, *entry.second);
    }

private:
    static void revalue(const AccountPtr& account, const CPriceData& price) {
        CAccountData::Lock lock(account);
        // Walks the live map and changes the records it points to. No entry is added or removed,
        // so the iteration stays valid.
        for (const auto& entry : account->getMapDataRef(CPositionStatics::TYPE_ID)) {
            CPositionStaticsPtr s = boost::dynamic_pointer_cast<CPositionStatics>(entry.second);
            if (!s || s->m_strExchangeID != price.m_strExchangeID || s->m_strInstrumentID != price.m_strInstrumentID)
                continue;
            // Scales the margin by new price over old: 1000 at 100 becomes 1000 * 150 / 100 =
            // 1500. The stored price must not be 0, and it has to be replaced after this line,
            // because the division needs the old one.
            s->m_dUsedMargin = s->m_dUsedMargin * price.m_dLastPrice / s->m_dLastPrice;
            s->m_dLastPrice = price.m_dLastPrice;
        }
    }
};

// Reaches the quote callback.
class QuotedStore : public CAccountData {
public:
    // The interval goes straight to the base class. The test uses 0 for quotes applied as they
    // come and 500 for quotes gathered into a batch.
    explicit QuotedStore(int interval) : CAccountData(interval) {}
    using CAccountData::updatePrice;
};

TEST_F(BigSideMarginIndexTest, AQuoteThatRevaluesStatisticsInPlaceLeavesNoStaleSum) {
    // Installed before the stores are made, so that the quotes reach a calculator whose effect on
    // the margins is known.
    m_core->setCalculator(boost::make_shared<RevaluingCalculator>());
    for (int interval : {0, 500}) {
        SCOPED_TRACE(interval ? "quotes applied as a batch" : "quotes applied as they come");
        boost::shared_ptr<QuotedStore> store = boost::make_shared<QuotedStore>(interval);
        store->setAccountInfo(testkit::makeAccountInfo(BROKER_TYPE_FUTURE, "bigside-quote-" + std::to_string(interval)));
        store->setData(testkit::makeExchangeStatus("SHFE", EXCHANGE_CONTINUOUS));
        for (int side : {ENTRUST_BUY, ENTRUST_SELL}) {
            CPositionStaticsPtr s = statistic(store, "SHFE", "cu2605", "cu", side, side == ENTRUST_BUY ? 1000.0 : 800.0);
            s->m_dLastPrice = 100.0;
            store->setData(s);
        }
        // Another contract of the same product that gets no quote: its 600 must stay as it is
        // inside a sum that otherwise changes.
        CPositionStaticsPtr other = statistic(store, "SHFE", "cu2607", "cu", ENTRUST_SELL, 600.0);
        other->m_dLastPrice = 100.0;
        store->setData(other);
        // Asking before the quote matters: only sums that have already been worked out can go
        // stale. Short is 800 + 600.
        ASSERT_EQ(Sums(1000.0, 1400.0), indexed(store, "SHFE", "cu"));

        store->updatePrice(IDataPtr(makePrice("SHFE", "cu2605", 150.0)));
        // With an interval set, the quote above only waits in the batch, and this call applies it.
        if (interval) store->updatePrice();
        EXPECT_EQ(walk(store, "SHFE", "cu"), indexed(store, "SHFE", "cu"));
        // The walk would agree with the index even if no quote had been applied, so the figures
        // are pinned as well: 1000 * 1.5 = 1500 for long and 800 * 1.5 + 600 = 1800 for short.
        EXPECT_EQ(Sums(1500.0, 1800.0), indexed(store, "SHFE", "cu")) << "the short side sums 1200 + 600";
        store->clear();
    }
}

}  // namespace
}  // namespace zavodurez
