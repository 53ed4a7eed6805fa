#pragma once
// The task statistics on the test clock: a probe class that opens the protected views, records
// of the global store that TearDown takes out again, and futures deals and quotes.
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/task/TaskStatistics.h"
#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CClosePositionRequest.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CPositionDetail.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace tasktest {

class ProbeStatistics : public TaskStatistics {
public:
    using TaskStatistics::AccountStopStates;
    using TaskStatistics::dealSubscriptionCount;
    using TaskStatistics::positionStates;
    using TaskStatistics::priceTimerPending;
    using TaskStatistics::priceWatchKeys;
    using TaskStatistics::slotUpdatePrice;

    // Remaining volume of an open deal (-1: none), and whether it is handled.
    int remain(const std::string& instrument, const CAccountInfoPtr& account, const std::string& dealKey,
               bool* handled = nullptr) const {
        auto states = positionStates();
        auto i = states.find(instrument);
        if (i == states.end()) return -1;
        auto a = i->second.find(account->getKey());
        if (a == i->second.end()) return -1;
        auto d = a->second.m_openDeals.find(dealKey);
        if (d == a->second.m_openDeals.end()) return -1;
        if (handled) *handled = d->second.m_bHandled;
        return d->second.m_nRemainVolume;
    }
    // History volume under (direction, hedge flag); 0 when none.
    int history(const std::string& instrument, const CAccountInfoPtr& account, int direction, int hedge) const {
        auto states = positionStates();
        auto i = states.find(instrument);
        if (i == states.end()) return 0;
        auto a = i->second.find(account->getKey());
        if (a == i->second.end()) return 0;
        auto h = a->second.m_historyPositions.find(std::make_pair(direction, hedge));
        return h == a->second.m_historyPositions.end() ? 0 : h->second;
    }
    size_t instrumentCount() const { return positionStates().size(); }
};

// One raised batch: the requests and the callback that reports back.
struct RaisedBatch {
    ClosePositionRequests requests;
    int flag;
    ClosePositionResultCallback report;
};

class StatisticsFixture : public testkit::StoreFixture {
protected:
    static constexpr const char* kExchange = "SHFE";
    static constexpr const char* kCode = "rb2605";
    static constexpr const char* kSession = "S1";

    void SetUp() override {
        StoreFixture::SetUp();
        m_clock.reset(new testkit::TestClock());
        m_gateway->setSessionTag(kSession);
        m_before = globalKeys();
        m_stats.reset(new ProbeStatistics());
        m_stats->sigClosePosition.connect([this](ClosePositionRequests r, int flag, ClosePositionResultCallback cb) {
            m_batches.push_back(RaisedBatch{r, flag, cb});
        });
    }
    void TearDown() override {
        m_stats.reset();
        testkit::TestClock::runStrand();
        // The instructions and task records the test (or its tasks) published go again.
        CAccountDataPtr global = m_dataCenter->getGlobalData();
        for (int type : {COrderCommand::TYPE_ID, CTaskDetail::TYPE_ID})
            for (const IDataPtr& record : global->getVector(type))
                if (!m_before.count(std::make_pair(type, record->getKey()))) global->removeData(record);
        m_clock.reset();
        StoreFixture::TearDown();
    }

    // A record of the global store, as the host publishes it.
    void publish(const IDataPtr& record) { m_dataCenter->updateData("", record); }
    std::set<std::pair<int, std::string> > globalKeys() {
        std::set<std::pair<int, std::string> > keys;
        CAccountDataPtr global = m_dataCenter->getGlobalData();
        for (int type : {COrderCommand::TYPE_ID, CTaskDetail::TYPE_ID})
            for (const IDataPtr& record : global->getVector(type)) keys.insert(std::make_pair(type, record->getKey()));
        return keys;
    }

    CAccountDataPtr futuresStore(const std::string& id = "F1") {
        CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, id);
        store->setInitialized(true);
        return store;
    }

    static CDealDetailPtr deal(const CAccountInfoPtr& account, const std::string& tradeId, int direction, int offset,
                               int volume, double price = 100.0) {
        CDealDetailPtr d = testkit::makeDeal(account, tradeId, "O" + tradeId, volume, kExchange, kCode);
        d->m_strProductId = "rb";
        d->m_nDirection = direction;
        d->m_nOffsetFlag = offset;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_dPrice = price;
        return d;
    }
    // An opening deal of an order whose tag carries the two distances (INVALID_DOUBLE: none).
    static CDealDetailPtr openDeal(const CAccountInfoPtr& account, const std::string& tradeId, int direction,
                                   int volume, double price, double stopProfit, double stopLoss,
                                   int commandId = 0, const std::string& session = kSession) {
        CDealDetailPtr d = deal(account, tradeId, direction, OFFSET_OPEN, volume, price);
        d->m_orderTag = boost::make_shared<CZwOrderTag>();
        d->m_orderTag->m_nCommandID = commandId;
        d->m_orderTag->m_strSessionTag = session;
        d->m_orderTag->m_dStopProfit = stopProfit;
        d->m_orderTag->m_dStopLoss = stopLoss;
        return d;
    }
    static CDealDetailPtr closeDeal(const CAccountInfoPtr& account, const std::string& tradeId, int direction,
                                    int offset, int volume, const std::string& refTrade = "") {
        CDealDetailPtr d = deal(account, tradeId, direction, offset, volume);
        if (!refTrade.empty()) {
            d->m_orderTag = boost::make_shared<CZwOrderTag>();
            d->m_orderTag->m_strOrderExtra = refTrade;
        }
        return d;
    }
    static CPositionDetailPtr position(const CAccountInfoPtr& account, int direction, int volume) {
        return testkit::makePosition(account, kExchange, kCode, volume, 0, direction);
    }
    static boost::shared_ptr<CPriceData> quote(double last) { return testkit::makePrice(kExchange, kCode, last); }
    static std::string instrument() { return std::string(kExchange) + kCode; }
    static std::string longKey(const std::string& tradeId) { return tradeId + KEY_SPLITTER + std::to_string(ENTRUST_BUY); }
    static std::string shortKey(const std::string& tradeId) {
        return tradeId + KEY_SPLITTER + std::to_string(ENTRUST_SELL);
    }

    // A quote through the gateway's subscription, applied on the strand.
    void deliver(double last) {
        m_gateway->deliver(quote(last));
        testkit::TestClock::runStrand();
    }
    // Stop switch on, the account followed, the stored deals applied.
    void follow(const CAccountInfoPtr& account) {
        m_stats->setStopProfitLoss(true);
        m_stats->initAccount(account);
        testkit::TestClock::runStrand();
    }

    std::unique_ptr<testkit::TestClock> m_clock;
    std::unique_ptr<ProbeStatistics> m_stats;
    std::vector<RaisedBatch> m_batches;
    std::set<std::pair<int, std::string> > m_before;
};

}  // namespace tasktest
}  // namespace zavodurez
