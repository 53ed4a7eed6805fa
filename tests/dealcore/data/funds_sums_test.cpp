// The funds sums kept as positions are filed, filed again, moved to another instrument, filed
// under a second key, revalued by a quote and removed: after every step their totals, marked
// and set-apart keys, sums up to the last marked key and records by instrument equal what a walk
// of the store's map gives, and the store's own check finds them in step.
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "kit/store/StoreFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CPositionDetail.h"
#include "support/records/RecordBuilders.h"
#include "toolbox/ExactSum.h"

namespace zavodurez {
namespace {

const int POSITIONS = CPositionDetail::TYPE_ID;
const int VALUE = 0, COUNT = 1;

// Only positions are filed under the type here.
void readPosition(CAccountData&, const IData& record, FundsSums::Reading& out) {
    const CPositionDetail& p = static_cast<const CPositionDetail&>(record);
    out.figures[VALUE] = p.m_dInstrumentValue;
    out.figures[COUNT] = 1.0;
    out.marked = p.m_nVolume % 3 == 0;
    out.apart = p.m_nVolume % 7 == 0;
}

const std::pair<const char*, const char*> INSTRUMENTS[] = {{"SH", "600000"}, {"SZ", "000001"}, {"SH", "600036"}};

class FundsSumsTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_STOCK, "funds-sums", false);
    }

    // The sums asked of the store against a walk of its map.
    void expectInStepWithTheMap() {
        CAccountData::Lock lock(m_store);
        FundsSums& sums = m_store->fundsSums();
        double totals[FundsSums::WIDTH];
        const std::set<std::string>* apart = nullptr;
        sums.totals(POSITIONS, readPosition, 0, totals, &apart);

        utils::ExactSum value, count;
        std::set<std::string> marked, setApart;
        std::map<std::pair<std::string, std::string>, std::vector<IDataPtr>> byInstrument;
        CAccountData::RecordsView map = m_store->viewMapData(POSITIONS);
        for (const auto& entry : map) {
            const CPositionDetail& p = static_cast<const CPositionDetail&>(*entry.second);
            value.add(p.m_dInstrumentValue);
            count.add(1.0);
            if (p.m_nVolume % 3 == 0) marked.insert(entry.first);
            if (p.m_nVolume % 7 == 0) setApart.insert(entry.first);
            byInstrument[std::make_pair(p.m_strExchangeID, p.m_strInstrumentID)].push_back(entry.second);
        }
        EXPECT_EQ(value.value(), totals[VALUE]);
        EXPECT_EQ(count.value(), totals[COUNT]);
        ASSERT_NE(nullptr, apart);
        EXPECT_EQ(setApart, *apart);

        const std::string* last = sums.lastMarked(POSITIONS);
        ASSERT_EQ(marked.empty(), last == nullptr);
        if (last) {
            EXPECT_EQ(*marked.rbegin(), *last);
            utils::ExactSum through;
            for (auto it = map.begin(); it != map.end() && it->first <= *last; ++it)
                through.add(static_cast<const CPositionDetail&>(*it->second).m_dInstrumentValue);
            EXPECT_EQ(through.value(), sums.totalThrough(POSITIONS, *last, VALUE));
        }
        for (const auto& in : INSTRUMENTS) {
            std::vector<IDataPtr> found;
            sums.find(POSITIONS, in.first, in.second, found);
            EXPECT_EQ(byInstrument[std::make_pair(std::string(in.first), std::string(in.second))], found)
                << in.first << " " << in.second;
        }
    }

    CPositionDetailPtr position(int instrument, int id) {
        CPositionDetailPtr p = testkit::makePosition(m_store->getAccountInfo(), INSTRUMENTS[instrument].first,
                                                     INSTRUMENTS[instrument].second, 100, 0, ENTRUST_BUY);
        p->m_strTradeID = "T" + std::to_string(id);
        return p;
    }

    size_t pick(size_t n) { return static_cast<size_t>(m_random() % n); }
    void newFigures(CPositionDetail& p) {
        p.m_nVolume = static_cast<int>(pick(50));
        p.m_dInstrumentValue = static_cast<double>(pick(100000)) / 8.0;
    }

    // 200 holdings of random figures, then rounds of: one removed, `change` made in place to the
    // records as they were, a whole-type notice (of the positions or of every type), one filed;
    // the sums checked against the map and a fresh build after each.
    void wholeTypeRounds(unsigned seed, int rounds, const std::function<void(const std::vector<IDataPtr>&)>& change) {
        m_random.seed(seed);
        int next = 0;
        for (; next < 200; ++next) {
            CPositionDetailPtr p = position(next % 3, next);
            newFigures(*p);
            m_store->updateData(p);
        }
        expectInStepWithTheMap();
        for (int round = 0; round < rounds; ++round) {
            {
                CAccountData::Lock lock(m_store);
                std::vector<IDataPtr> records;
                for (const auto& e : m_store->viewMapData(POSITIONS)) records.push_back(e.second);
                m_store->removeData(records[pick(records.size())]);
                change(records);
            }
            m_store->noteChangedInPlace(round % 2 ? RecordNotices::ANY_TYPE : POSITIONS);
            m_store->updateData(position(static_cast<int>(pick(3)), ++next));
            expectInStepWithTheMap();
            if (HasFailure()) FAIL() << "round " << round;
            ASSERT_EQ("", m_store->verifyIndexes()) << "round " << round;
        }
    }

    CAccountDataPtr m_store;
    std::mt19937 m_random;
};

// Enough keys that the sums' key table grows, and removals among keys of neighbouring places.
TEST_F(FundsSumsTest, ASeededRunOfFilingsAndRemovalsKeepsTheSumsInStepWithTheMap) {
    std::mt19937 random(20261228);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const size_t INSTRUMENT_COUNT = sizeof(INSTRUMENTS) / sizeof(INSTRUMENTS[0]);
    int next = 0;
    auto anyEntry = [&]() -> std::pair<std::string, IDataPtr> {
        CAccountData::RecordsView map = m_store->viewMapData(POSITIONS);
        if (map.empty()) return std::make_pair(std::string(), IDataPtr());
        auto it = map.begin();
        std::advance(it, pick(map.size()));
        return *it;
    };

    for (int step = 0; step < 3000; ++step) {
        const size_t action = pick(100);
        std::pair<std::string, IDataPtr> entry = anyEntry();
        CPositionDetailPtr held = boost::dynamic_pointer_cast<CPositionDetail>(entry.second);
        const bool filedUnderItsKey = held && held->getKey() == entry.first;
        // A record changed in place is filed again under its key; one the store also holds under
        // an older key only ever changes as a quote changes it (told).
        size_t keys = 0;
        for (const auto& e : m_store->viewMapData(POSITIONS)) keys += e.second == entry.second ? 1 : 0;
        const bool changeable = filedUnderItsKey && keys == 1;
        if (action < 40 || !held) {  // a new position
            CPositionDetailPtr p = position(static_cast<int>(pick(INSTRUMENT_COUNT)), ++next);
            p->m_nVolume = static_cast<int>(pick(50));
            p->m_dInstrumentValue = static_cast<double>(pick(100000)) / 8.0;
            m_store->updateData(p);
        } else if (action < 55 && changeable) {  // figures changed in place, filed again
            CAccountData::Lock lock(m_store);
            held->m_nVolume = static_cast<int>(pick(50));
            held->m_dInstrumentValue = static_cast<double>(pick(100000)) / 8.0;
            m_store->updateData(held);
        } else if (action < 62 && changeable) {  // moved to another instrument: a new key
            CAccountData::Lock lock(m_store);
            m_store->removeData(held);
            const size_t to = pick(INSTRUMENT_COUNT);
            held->m_strExchangeID = INSTRUMENTS[to].first;
            held->m_strInstrumentID = INSTRUMENTS[to].second;
            m_store->updateData(held);
        } else if (action < 66 && changeable) {  // a key member changed in place: two keys, one record
            CAccountData::Lock lock(m_store);
            held->m_strTradeID = "T" + std::to_string(++next);
            m_store->updateData(held);
        } else if (action < 76) {  // a quote revalues an instrument's positions in place
            const auto& in = INSTRUMENTS[pick(INSTRUMENT_COUNT)];
            CAccountData::Lock lock(m_store);
            for (const auto& e : m_store->viewMapData(POSITIONS)) {
                CPositionDetail& p = static_cast<CPositionDetail&>(*e.second);
                if (p.m_strExchangeID == in.first && p.m_strInstrumentID == in.second) p.m_dInstrumentValue += 0.125;
            }
            m_store->noteQuoted(in.first, in.second);
        } else if (action < 98 && filedUnderItsKey) {
            m_store->removeData(held);
        } else if (action >= 98) {
            m_store->clear();
        }
        expectInStepWithTheMap();
        if (HasFailure()) FAIL() << "step " << step << ", action " << action;
        // The check rebuilds the sums: now and then only, so that most steps meet kept ones.
        if (step % 7 == 0) {
            ASSERT_EQ("", m_store->verifyIndexes()) << "step " << step;
        }
    }
}

// A whole-type change in place is read again from the kept slots, not rebuilt: every record's
// figures changed, some records moved to another instrument in place, one removed and one filed
// since the sums were last asked. The sums, the sets and the records by instrument still equal
// the map's, and a fresh build's.
TEST_F(FundsSumsTest, AWholeTypeChangeInPlaceIsReadAgainFromTheKeptSlots) {
    wholeTypeRounds(20261229, 20, [&](const std::vector<IDataPtr>& records) {
        for (const IDataPtr& r : records) {
            CPositionDetail& p = static_cast<CPositionDetail&>(*r);
            newFigures(p);
            if (pick(10) == 0) {
                const auto& to = INSTRUMENTS[pick(3)];
                p.m_strExchangeID = to.first;
                p.m_strInstrumentID = to.second;
            }
        }
    });
}

// Most records read as they read before a whole-type change: those stay where they stand in
// the sums, while the few changed, the one removed and the one filed are taken out or in.
TEST_F(FundsSumsTest, AWholeTypeChangeWhereFewRecordsChangedMovesOnlyThose) {
    wholeTypeRounds(20261230, 10, [&](const std::vector<IDataPtr>& records) {
        for (int changed = 0; changed < 5; ++changed)
            newFigures(static_cast<CPositionDetail&>(*records[pick(records.size())]));
    });
}

}  // namespace
}  // namespace zavodurez
