// The store's derived structures (instrument indexes, record sequences and their credit copies,
// bigger-side margin sums) answer as those of a fresh store of the same records, whichever way a
// record changed: filed, filed again after a change in place, changed through a live map, told as
// changed in place, removed, cleared, replaced wholesale, or revalued by a quote.
#include <random>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "kit/store/StoreFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {
namespace {

// Compares a store that has lived through changes with a new store given the same records at once:
// if a derived structure missed a change, the two sets of answers differ. answersOf() collects the
// answers, freshAnswers() builds the new store and asks it, and verifyIndexes() adds the store's
// own check. Both stores share the record objects, so a change in place is seen by the maps of
// both, and only stale derived data can tell them apart. Questions have to be asked before a
// change as well as after it, because the indexes are built by the first question.
const int POSITIONS = CPositionDetail::TYPE_ID;
const int ORDERS = COrderDetail::TYPE_ID;
const int STATISTICS = CPositionStatics::TYPE_ID;
const int CONTRACTS = CStkCompacts::TYPE_ID;
const int SUBJECTS = CStkSubjects::TYPE_ID;

// The product is empty for the SH entries, and the margin sums are then asked for with that empty
// product.
struct Instrument {
    const char* market;
    const char* code;
    const char* product;
};
// The tests address these entries by position (0, 3 and 4), and Answers keeps its per-instrument
// lists in this order, so new entries belong at the end. The first two share the product cu, which
// gives one margin sum fed by two instruments.
const Instrument INSTRUMENTS[] = {
    {"SHFE", "cu2605", "cu"}, {"SHFE", "cu2607", "cu"}, {"CFFEX", "IF2606", "IF"}, {"SH", "600000", ""},
    {"SH", "600036", ""},
};
const size_t INSTRUMENT_COUNT = sizeof(INSTRUMENTS) / sizeof(INSTRUMENTS[0]);

// What a store answers for every instrument and every followed type: compared with the answers
// of a store that was given the same records afresh.
struct Answers {
    // One inner list per entry of INSTRUMENTS, in the same order.
    std::vector<std::vector<IDataPtr>> positions, orders;
    // Long sum first, short sum second, again one pair per instrument.
    std::vector<std::pair<double, double>> sums;
    // Positions, contracts and subjects, in that order. Orders are compared through their
    // instrument lists and statistics through the sums.
    std::vector<std::vector<IDataPtr>> sequences;
    std::vector<double> values, bails;
    std::vector<int> statuses;
    // Records are compared by pointer and lists by order, so an equal copy or another sequence
    // counts as a difference. The doubles are compared without tolerance, which the test figures
    // are chosen to allow.
    bool operator==(const Answers& o) const {
        return positions == o.positions && orders == o.orders && sums == o.sums && sequences == o.sequences &&
               values == o.values && bails == o.bails && statuses == o.statuses;
    }
};

Answers answersOf(const CAccountDataPtr& store) {
    // Held over all the questions, so that the answers describe a single state of the store.
    CAccountData::Lock lock(store);
    Answers a;
    for (const Instrument& in : INSTRUMENTS) {
        a.positions.emplace_back();
        store->instruments().positions(in.market, in.code, a.positions.back());
        a.orders.emplace_back();
        store->instruments().orders(in.market, in.code, a.orders.back());
        double longSum = 0.0, shortSum = 0.0;
        // Keyed by product and not by code: cu2605 and cu2607 ask for the same pair, which
        // therefore appears twice.
        store->getBigSideMarginSums(in.market, in.product, longSum, shortSum);
        a.sums.emplace_back(longSum, shortSum);
    }
    for (int typeId : {POSITIONS, CONTRACTS, SUBJECTS}) a.sequences.push_back(store->getRecordSequence(typeId));
    // These figures are copies of record members, so a change in place that the store fails to
    // notice would leave an old value here.
    for (const CreditFigures::Position& p : store->getCreditFigures<CreditFigures::Position>())
        a.values.push_back(p.m_dInstrumentValue);
    for (const CreditFigures::Contract& c : store->getCreditFigures<CreditFigures::Contract>()) {
        a.bails.push_back(c.m_dUsedBailBalance);
        a.statuses.push_back(c.m_eCompactStatus);
    }
    return a;
}

class AccountDataIndexConsistencyTest : public testkit::StoreFixture {
protected:
    // The base set-up runs first because makeStore() belongs to the fixture. The store is not
    // started in these tests; they only file, change and ask.
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_FUTURE, "consistency", false);
        m_account = m_store->getAccountInfo();
    }

    // The answers of a new store given every record of `store` at once.
    Answers freshAnswers(const CAccountDataPtr& store) {
        // The counter gives each fresh store a name of its own within the test.
        CAccountDataPtr fresh = makeStore(BROKER_TYPE_FUTURE, "consistency-fresh-" + std::to_string(++m_fresh), false);
        fresh->setAccountInfo(m_account);
        CAccountData::TypeRecordMap copy;
        {
            // The view ends with this block, before the fresh store is filled. The assignment
            // copies the maps but not the records, so both stores point at the same objects and
            // pointer comparison works.
            CAccountData::TypeRecordsView all = store->viewDatas();
            copy = *all;
        }
        fresh->setDatas(copy);
        // Taken before clear(). Answers holds its own pointers, so it stays valid when the fresh
        // store is emptied.
        const Answers answers = answersOf(fresh);
        fresh->clear();  // it shares the records, which the test goes on changing
        return answers;
    }

    // The id goes into the trade id, which lets several positions of one instrument stand side by
    // side in the map.
    CPositionDetailPtr position(const Instrument& in, const std::string& id, double value) {
        CPositionDetailPtr p = testkit::makePosition(m_account, in.market, in.code, 100, 0, ENTRUST_BUY);
        p->m_strTradeID = id;
        p->m_dInstrumentValue = value;
        return p;
    }
    COrderDetailPtr order(const Instrument& in, const std::string& ref, double margin) {
        COrderDetailPtr o = testkit::makeOrder(m_account, ref, "sys" + ref, in.market, in.code);
        o->m_strProductId = in.product;
        o->m_nDirection = ENTRUST_SELL;
        o->m_dFrozenMargin = margin;
        return o;
    }
    // Takes no id: two statistics of the same instrument and direction differ only in their margin
    // unless the caller sets a further member.
    CPositionStaticsPtr statistic(const Instrument& in, int direction, double margin) {
        CPositionStaticsPtr s = boost::make_shared<CPositionStatics>();
        s->m_accountInfo = m_account;
        s->m_strExchangeID = in.market;
        s->m_strProductID = in.product;
        s->m_strInstrumentID = in.code;
        s->m_nDirection = direction;
        s->m_nHedgeFlag = HEDGE_SPECULATION;
        s->m_dUsedMargin = margin;
        return s;
    }
    // The starting figures agree with each other: 1000.0 owed at a ratio of 0.5 gives the 500.0 of
    // occupied bail. A recalculation without a change of balance would therefore not move the
    // bail.
    CStkCompactsPtr contract(const Instrument& in, const std::string& entrustNo) {
        CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = m_account;
        c->m_strExchangeID = in.market;
        c->m_strInstrumentID = in.code;
        c->m_strEntrustNo = entrustNo;
        c->m_eCompactType = COMPACT_TYPE_FINANCING;
        c->m_eCompactStatus = COMPACT_STATUS_OPEN;
        // Volumes are set to zero so that the balance alone determines the bail in these tests.
        c->m_nEntrustVol = c->m_nCancelVol = c->m_nBusinessVol = 0;
        c->m_dEntrustPrice = 10.0;
        c->m_dBailRatio = 0.5;
        c->m_dRealCompactBalance = 1000.0;
        c->m_dUsedBailBalance = 500.0;
        return c;
    }
    // Has no id either, so filing a second subject for an instrument replaces the first under the
    // same key.
    CStkSubjectsPtr subject(const Instrument& in) {
        CStkSubjectsPtr s = boost::make_shared<CStkSubjects>();
        s->m_nPlatformId = m_account->m_nPlatformId;
        s->m_strBrokerId = m_account->m_strBrokerId;
        s->m_strAccountId = m_account->m_strAccountId;
        s->m_strExchangeID = in.market;
        s->m_strInstrumentID = in.code;
        s->m_dAssureRatio = 0.5;
        return s;
    }

    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
    // Raised before use, so the first fresh store ends in 1.
    int m_fresh = 0;
};

// An erase and an insert straight through the live map, between two questions.
TEST_F(AccountDataIndexConsistencyTest, AnEraseAndAnInsertThroughTheLiveMapReachEveryIndex) {
    const Instrument& cu = INSTRUMENTS[0];
    const Instrument& sh = INSTRUMENTS[3];
    CPositionDetailPtr gone = position(cu, "1", 100.0);
    m_store->setData(gone);
    m_store->setData(position(sh, "2", 200.0));
    CPositionStaticsPtr goneStatistic = statistic(cu, ENTRUST_BUY, 1000.0);
    m_store->setData(goneStatistic);
    // Has to come before the live changes: were the indexes first built afterwards, they would be
    // right in any case and the test would prove nothing.
    ASSERT_EQ(freshAnswers(m_store), answersOf(m_store)) << "the first question builds every index";

    {
        // The block ends the live access before the next question. The store is told nothing else
        // about the erase and the insert.
        CAccountData::LiveRecords positions = m_store->getMapDataRef(POSITIONS);
        positions.erase(gone->getKey());
        CPositionDetailPtr added = position(sh, "3", 300.0);
        positions[added->getKey()] = added;
    }
    {
        // The 1000.0 long margin goes and a 700.0 short one comes, so both sides of the cu sum
        // have to change.
        CAccountData::LiveRecords statistics = m_store->getMapDataRef(STATISTICS);
        statistics.erase(goneStatistic->getKey());
        CPositionStaticsPtr added = statistic(cu, ENTRUST_SELL, 700.0);
        statistics[added->getKey()] = added;
    }
    const Answers answers = answersOf(m_store);
    EXPECT_EQ(freshAnswers(m_store), answers);
    EXPECT_TRUE(answers.positions[0].empty()) << "the erased position";
    EXPECT_EQ(2u, answers.positions[3].size()) << "the inserted position";
    // Exact equality is meant: subtracting the erased margin with a rounding remainder would fail
    // here.
    EXPECT_EQ(std::make_pair(0.0, 700.0), answers.sums[0]);
    EXPECT_EQ("", m_store->verifyIndexes());
}

// Members the indexes read, changed in place through the live map and never told otherwise.
TEST_F(AccountDataIndexConsistencyTest, AnIndexedMemberChangedInPlaceThroughTheLiveMapReachesEveryIndex) {
    CPositionDetailPtr moved = position(INSTRUMENTS[3], "1", 100.0);
    m_store->setData(moved);
    CPositionStaticsPtr revalued = statistic(INSTRUMENTS[0], ENTRUST_BUY, 1000.0);
    m_store->setData(revalued);
    CStkCompactsPtr closed = contract(INSTRUMENTS[4], "E1");
    m_store->setData(closed);
    ASSERT_EQ(freshAnswers(m_store), answersOf(m_store));

    {
        // The map object is not used by name; holding it is the only sign to the store that
        // records of this type may change, while the writes go through the test's own pointer.
        CAccountData::LiveRecords positions = m_store->getMapDataRef(POSITIONS);
        // Moves the position from 600000 to 600036, so it must leave one instrument's list and
        // enter another's. The map entry itself is not touched.
        moved->m_strInstrumentID = "600036";
        moved->m_dInstrumentValue = 150.0;
    }
    {
        CAccountData::LiveRecords statistics = m_store->getMapDataRef(STATISTICS);
        revalued->m_dUsedMargin = 1200.0;
    }
    {
        // Live access to all types at once, unlike the two blocks above: the store is not told
        // which type was changed.
        CAccountData::LiveTypeRecords all = m_store->getDatas();
        closed->m_eCompactStatus = COMPACT_STATUS_CLOSED;
        closed->m_dUsedBailBalance = 0.0;
    }
    const Answers answers = answersOf(m_store);
    EXPECT_EQ(freshAnswers(m_store), answers);
    EXPECT_EQ(std::vector<IDataPtr>({moved}), answers.positions[4]) << "found under its new instrument";
    EXPECT_EQ(std::vector<double>({150.0}), answers.values);
    EXPECT_EQ(std::make_pair(1200.0, 0.0), answers.sums[0]);
    EXPECT_EQ(std::vector<int>({COMPACT_STATUS_CLOSED}), answers.statuses);
    EXPECT_EQ("", m_store->verifyIndexes());
}

// The bail a contract occupies, written in place by the helper, reaches the credit copies.
TEST_F(AccountDataIndexConsistencyTest, AContractBailWrittenInPlaceReachesTheCreditCopies) {
    CStkCompactsPtr c = contract(INSTRUMENTS[3], "E1");
    m_store->setData(c);
    m_store->setData(contract(INSTRUMENTS[4], "E2"));
    // Builds the credit copies with the old bail, so that a stale 500.0 could be seen below.
    ASSERT_EQ(std::vector<double>({500.0, 500.0}), answersOf(m_store).bails);

    // The balance alone changes nothing that is compared; the helper turns it into bail, 3000.0 *
    // 0.5 = 1500.0.
    c->m_dRealCompactBalance = 3000.0;
    {
        CAccountData::Lock lock(m_store);
        // No live map is open here and nothing is filed again, so the new bail can reach the
        // copies only if the helper's own write makes the store take note.
        calcCompactBail(m_store, c);
    }
    ASSERT_EQ(1500.0, c->m_dUsedBailBalance) << "half the owed balance";
    const Answers answers = answersOf(m_store);
    // The second contract keeps its 500.0, which shows that the change went to the right copy.
    EXPECT_EQ(std::vector<double>({1500.0, 500.0}), answers.bails);
    EXPECT_EQ(freshAnswers(m_store), answers);
    EXPECT_EQ("", m_store->verifyIndexes());
}

// A seeded run of every kind of store operation over positions, orders, contracts, subjects and
// statistics, with questions in between so that the indexes are built and kept; after each step
// every derived structure matches a fresh build from the maps.
TEST_F(AccountDataIndexConsistencyTest, ASeededRunOfStoreOperationsKeepsEveryIndexExact) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing step
    // number leads back to the same state on the next run.
    std::mt19937 random(20260101);
    // Returns 0 to n - 1. n must not be 0, which is why the callers test for an empty map first.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // Gives 0 to 12499.875 in steps of an eighth. Eighths are exact in a double, so sums come out
    // the same whatever the order of adding, and the comparison without tolerance holds.
    auto amount = [&]() { return static_cast<double>(pick(100000)) / 8.0; };
    const int types[] = {POSITIONS, ORDERS, STATISTICS, CONTRACTS, SUBJECTS};
    // Shared by all the types, so an id is not used twice in the run.
    int next = 0;

    auto makeRecord = [&](int typeId, const Instrument& in) -> IDataPtr {
        const std::string id = std::to_string(++next);
        switch (typeId) {
            case POSITIONS:
                return position(in, id, amount());
            case ORDERS:
                return order(in, id, amount());
            case STATISTICS: {
                CPositionStaticsPtr s = statistic(in, pick(2) ? ENTRUST_BUY : ENTRUST_SELL, amount());
                // The counter goes into the expire date so that two statistics of one instrument
                // and direction differ in more than their margin.
                s->m_strExpireDate = id;
                return s;
            }
            case CONTRACTS:
                return contract(in, "E" + id);
            default:
                return subject(in);
        }
    };
    // A stored entry of the type (key and record), or none.
    auto anyEntry = [&](int typeId) -> std::pair<std::string, IDataPtr> {
        // The view is local, so callers work on a copied pair and hold no access to the map when
        // they go on to change the store.
        CAccountData::RecordsView map = m_store->viewMapData(typeId);
        if (map.empty()) return std::make_pair(std::string(), IDataPtr());
        auto it = map.begin();
        std::advance(it, pick(map.size()));
        return *it;
    };
    // Changes the members the derived structures read (not those of the record's key, but an
    // order's instrument, which its key does not hold), as a deal or a quote would.
    auto changeFigures = [&](const IDataPtr& record) {
        if (auto p = boost::dynamic_pointer_cast<CPositionDetail>(record)) p->m_dInstrumentValue = amount();
        if (auto o = boost::dynamic_pointer_cast<COrderDetail>(record)) {
            o->m_dFrozenMargin = amount();
            // The new instrument may be the old one, so an order can also stay where it is.
            // Market, code and product are changed together, as the lists and the margin sums read
            // different ones of them.
            const Instrument& in = INSTRUMENTS[pick(INSTRUMENT_COUNT)];
            o->m_strExchangeID = in.market;
            o->m_strInstrumentID = in.code;
            o->m_strProductId = in.product;
        }
        if (auto s = boost::dynamic_pointer_cast<CPositionStatics>(record)) s->m_dUsedMargin = amount();
        if (auto c = boost::dynamic_pointer_cast<CStkCompacts>(record)) {
            c->m_dUsedBailBalance = amount();
            c->m_eCompactStatus = pick(2) ? COMPACT_STATUS_OPEN : COMPACT_STATUS_CLOSED;
        }
        if (auto s = boost::dynamic_pointer_cast<CStkSubjects>(record)) s->m_dAssureRatio = amount();
    };
    auto instrumentOf = [](const IDataPtr& record) {
        return std::make_pair(record->getString(CPositionDetail::ITEM_m_strExchangeID),
                              record->getString(CPositionDetail::ITEM_m_strInstrumentID));
    };

    const int STEPS = 4000;
    for (int step = 0; step < STEPS; ++step) {
        const int typeId = types[pick(5)];
        const Instrument& in = INSTRUMENTS[pick(INSTRUMENT_COUNT)];
        // One draw from 0 to 99 picks the operation, so the bounds below are cumulative
        // percentages: below 30 files a record, 30 to 44 files a changed one again, and 86 to 99
        // only asks.
        const size_t action = pick(100);
        if (action < 30) {  // file a new record (or one replacing another under its key)
            IDataPtr record = makeRecord(typeId, in);
            if (pick(2))
                m_store->setData(record);
            else
                m_store->updateData(record);
        } else if (action < 45) {  // changed in place, then filed again
            std::pair<std::string, IDataPtr> entry = anyEntry(typeId);
            // Filing goes by the record's own key. If the entry stood under another key, filing
            // would add a second entry instead of replacing this one.
            if (entry.second && entry.second->getKey() == entry.first) {
                changeFigures(entry.second);
                m_store->setData(entry.second);
            }
        } else if (action < 55) {  // through the live map: in place, an erase or an insert
            // Live access lasts to the end of this branch, so it is over before the questions that
            // follow the step.
            CAccountData::LiveRecords map = m_store->getMapDataRef(typeId);
            const size_t how = pick(3);
            // An empty map falls through to the insert, so pick() is not called with 0.
            if (how == 0 && !map.empty()) {
                auto it = map.begin();
                std::advance(it, pick(map.size()));
                changeFigures(it->second);
            } else if (how == 1 && !map.empty()) {
                auto it = map.begin();
                std::advance(it, pick(map.size()));
                map.erase(it);
            } else {
                IDataPtr record = makeRecord(typeId, in);
                map[record->getKey()] = record;
            }
        } else if (action < 63) {  // changed in place and told, by instrument or for the type
            std::pair<std::string, IDataPtr> entry = anyEntry(typeId);
            if (entry.second) {
                // Read before the change, since an order may move to another instrument. Only the
                // old one is then told, and the store still has to find the order under its new
                // one.
                const std::pair<std::string, std::string> was = instrumentOf(entry.second);
                // Covers the change and the note, so no reader under the lock can see the record
                // changed while the indexes do not know of it.
                CAccountData::Lock lock(m_store);
                changeFigures(entry.second);
                if (pick(2))
                    m_store->noteChangedInPlace(typeId, was.first, was.second);
                else
                    m_store->noteChangedInPlace(typeId);
            }
        } else if (action < 73) {  // removed
            std::pair<std::string, IDataPtr> entry = anyEntry(typeId);
            if (entry.second && entry.second->getKey() == entry.first) m_store->removeData(entry.second);
        } else if (action < 83) {  // a quote revalues the instrument's positions, statistics, contracts
            CAccountData::Lock lock(m_store);
            // Orders and subjects are left alone, as their compared figures do not follow a price
            // here.
            for (int quoted : {POSITIONS, STATISTICS, CONTRACTS}) {
                CAccountData::RecordsView map = m_store->viewMapData(quoted);
                for (const auto& entry : map) {
                    if (instrumentOf(entry.second) != std::make_pair(std::string(in.market), std::string(in.code)))
                        continue;
                    // A factor of 1.5 keeps the figures short binary fractions, for example 12.125
                    // becomes 18.1875, so the sums stay comparable without tolerance.
                    if (auto p = boost::dynamic_pointer_cast<CPositionDetail>(entry.second)) p->m_dInstrumentValue *= 1.5;
                    if (auto s = boost::dynamic_pointer_cast<CPositionStatics>(entry.second)) s->m_dUsedMargin *= 1.5;
                    if (auto c = boost::dynamic_pointer_cast<CStkCompacts>(entry.second)) c->m_dLastPrice = amount();
                }
            }
            // One note covers all three types, and it comes after the last change while the lock
            // is still held.
            m_store->noteQuoted(in.market, in.code);
        } else if (action < 85) {  // every map replaced by a copy with one record more
            CAccountData::TypeRecordMap copy;
            {
                CAccountData::TypeRecordsView all = m_store->viewDatas();
                copy = *all;
            }
            IDataPtr record = makeRecord(typeId, in);
            // Creates the type's map when the store holds none, for instance after a clear.
            copy[typeId][record->getKey()] = record;
            m_store->setDatas(copy);
        } else if (action < 86) {
            // The run goes on with an empty store, which exercises building the indexes up from
            // nothing again. At one percent this happens about 40 times in 4000 steps.
            m_store->clear();
        } else {  // questions only: build and use the indexes
            answersOf(m_store);
        }
        // Asks after about one step in three. In between, several changes pile up on indexes that
        // are already built, which a question after every step would not show.
        if (pick(3) == 0) answersOf(m_store);
        const std::string difference = m_store->verifyIndexes();
        // Stops at the first difference, because later steps would only repeat it. The message
        // names the draw and the type, enough to find the operation above.
        ASSERT_EQ("", difference) << "step " << step << ", action " << action << ", type " << typeId;
    }
    // Ends with the full comparison against a fresh store; during the run verifyIndexes() does the
    // checking.
    EXPECT_EQ(freshAnswers(m_store), answersOf(m_store));
}

}  // namespace
}  // namespace zavodurez
