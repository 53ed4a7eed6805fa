// Children holding more of a position than their parent after its deal give up the excess in
// list order: each is handed its own copy of the deal, bounded by the excess still open.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/FuturesDeals.h"
#include "kit/calculator/CalculatorFixture.h"
#include "recstore/RecordCodes.h"

namespace zavodurez {
namespace {

// Answers each child's close with what the child can still close, up to the bound.
class ClosingEngine : public PositionCalculator {
public:
    struct Call {
        AccountPtr account;
        DealPtr deal;
        int bound;
    };
    // Stands in for the real closing, so only the sharing out in checkClosePosition is under test.
    // It records the call and changes no holding; what it returns decides how much excess is left
    // for the next child.
    int calcPositionByDeal(const AccountPtr& account, const DealPtr& deal, int volume, const FeePtr&) override {
        calls.push_back({account, deal, volume});
        // An account without an entry is inserted with 0 and so closes nothing.
        const int can = closable[account];
        return std::min(can, volume);
    }
    std::map<AccountPtr, int> closable;
    std::vector<Call> calls;
};

// Builds parent and child stores that hold the same contract under the same trade id, differing
// only in volume.
class ForcedClose : public testkit::CalculatorFixture {
protected:
    CAccountDataPtr store(const std::string& id, int held) {
        CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, id);
        // With 0 held no position is filed at all, which is not the same as an empty one.
        if (held) {
            CPositionDetailPtr h = testkit::makePosition(s->getAccountInfo(), "SHFE", "cu1709", held);
            h->m_strTradeID = "T1";
            h->m_bIsToday = false;
            s->setData(h);
        }
        // By default a child can close all it holds; a test wanting less must overwrite this after
        // the store is made.
        m_engine.closable[s] = held;
        return s;
    }
    CDealDetailPtr sell(const CAccountDataPtr& parent, int offset = OFFSET_CLOSE) {
        return testkit::futuresDeal(parent->getAccountInfo(), "SHFE", "cu1709", "D1", ENTRUST_SELL, offset, 2, 10);
    }

    ClosingEngine m_engine;
};

TEST_F(ForcedClose, ChildrenGiveUpTheExcessInListOrder) {
    struct Case {
        const char* name;
        int parent, first, second;
        int firstCloses;  // what the first child can close
        // The first bound is the children's sum less the parent's volume: 6 + 7 - 10 = 3, or 2 + 9
        // - 10 = 1. When the first child closes only 1 of 3, the second is asked for the remaining
        // 2; once nothing is left, no further child is called.
        std::vector<int> bounds;
        int closed;
    };
    const std::vector<Case> cases = {
        {"parent 10, children 6 and 7", 10, 6, 7, 6, {3}, 3},
        {"parent 10, children 2 and 9: stops after the first", 10, 2, 9, 2, {1}, 1},
        {"first child short: the rest to the next", 10, 6, 7, 1, {3, 2}, 3},
        {"parent holds more: nothing", 20, 6, 7, 6, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine is shared by all cases, so calls of the previous one would spoil the count.
        m_engine.calls.clear();
        CAccountDataPtr parent = store(std::string("fc-p-") + c.name, c.parent);
        CAccountDataPtr first = store(std::string("fc-a-") + c.name, c.first);
        CAccountDataPtr second = store(std::string("fc-b-") + c.name, c.second);
        m_engine.closable[first] = c.firstCloses;
        const CDealDetailPtr deal = sell(parent);
        std::map<CAccountDataPtr, int> result;
        // The list starts with a null child, which must be passed over without a recorded call.
        EXPECT_EQ(c.closed, m_engine.checkClosePosition(parent, {CAccountDataPtr(), first, second}, deal, result));
        ASSERT_EQ(c.bounds.size(), m_engine.calls.size());
        for (size_t i = 0; i < c.bounds.size(); ++i) {
            const ClosingEngine::Call& call = m_engine.calls[i];
            EXPECT_EQ(c.bounds[i], call.bound);
            // The excess replaces the deal's own volume even when it is larger: 3 on the copy
            // against 2 on the parent's deal.
            EXPECT_EQ(c.bounds[i], call.deal->m_nVolume) << "the copy carries the excess left";
            EXPECT_NE(deal, call.deal) << "no parent record for a child";
            // The copy must belong to the child's account, not to the parent's it was taken from.
            EXPECT_EQ(call.account->getAccountInfo(), call.deal->m_accountInfo);
        }
        EXPECT_EQ(2, deal->m_nVolume) << "the parent's deal is left alone";
        if (c.closed) {
            // The first child's share is the smaller of what it can close and the total: 1 of 3 in
            // the short case, otherwise the whole.
            EXPECT_EQ(c.firstCloses < c.closed ? c.firstCloses : c.closed, result[first]);
        } else {
            EXPECT_TRUE(result.empty());
        }
    }
}

TEST_F(ForcedClose, AnOpeningDealClosesNothing) {
    // The child holds 4 more than the parent, so a closing deal would find an excess; only the
    // opening offset keeps the engine from being called.
    CAccountDataPtr parent = store("fc-open-p", 1);
    CAccountDataPtr child = store("fc-open-c", 5);
    std::map<CAccountDataPtr, int> result;
    EXPECT_EQ(0, m_engine.checkClosePosition(parent, {child}, sell(parent, OFFSET_OPEN), result));
    EXPECT_TRUE(m_engine.calls.empty());
}

}  // namespace
}  // namespace zavodurez
