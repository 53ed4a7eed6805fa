// A sub-account's own records: deals applied once per trading day, orders and errors, the day
// change (funds roll, purge, credit contracts, option netting) and the new-issue allotments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountKeys.h"
#include "kit/LogCapture.h"
#include "kit/store/PersistFile.h"
#include "kit/subaccount/SubAccountRoad.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/COrderError.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStkCompacts.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeDeal;
using testkit::makeOrder;
using testkit::makePosition;

// The using-declarations take over SubAccount's constructors and make loadSubOrders callable from
// the allotment tests, which load the saved subscription orders by hand instead of running a whole
// calculation.
class OpenSubAccount : public SubAccount {
public:
    using SubAccount::SubAccount;
    using SubAccount::loadSubOrders;
};

// Tests call SubAccount's handlers directly on a store they filled themselves, so no parent
// calculation or router stands in between. Tests that loop over rows give each row its own account
// id, which keeps the rows on separate accounts.
class SubAccountDealsTest : public testkit::SubAccountKit {
protected:
    // A sub-account's store of the kind with a funds record, trade date 20260302, not started.
    CAccountDataPtr subStore(int brokerType, const std::string& sub = "A", const std::string& id = "7001") {
        CAccountDataPtr store = makeSubAccountStore(brokerType, id, sub);
        store->setTradeDate("20260302");
        // The funds record goes in before a SubAccount is built over the store, so the tests work
        // with an account that already has money, not one being opened.
        store->setData(fundedDetail(store->getAccountInfo(), 1000.0));
        return store;
    }
    static CDealDetailPtr deal(const std::string& tradeId, const std::string& market = "SHFE",
                               const std::string& code = "cu2605", int offset = OFFSET_OPEN) {
        // The deal is made out to an account called "parent", so a test can see onDeal stamp the
        // sub-account on it. The order id is "S" plus the trade id: deal("T1") belongs to order
        // "ST1", the id later given to reomveDeals.
        CDealDetailPtr d = makeDeal(makeAccountInfo(BROKER_TYPE_FUTURE, "parent"), tradeId, "S" + tradeId, 2, market, code);
        d->m_nOffsetFlag = offset;
        // This is the same day as the store's trade date in subStore. A deal with an earlier date
        // is filed but not applied, so tests of late deals change this field.
        d->m_strTradeDate = "20260302";
        d->m_dPrice = 100.0;
        d->m_dTradeAmount = 200.0;
        d->m_dComssion = 0.0;
        return d;
    }
    static persist::CPersistService* service() { return testkit::PersistFile::service(); }
    int dealsAsked() const {
        // Counts how often a deal got as far as the position engine, which notes each such call as
        // text beginning with "deal ". A deal stopped earlier leaves no entry.
        int n = 0;
        for (const std::string& c : m_engine->calls) n += c.compare(0, 5, "deal ") == 0;
        return n;
    }
};

TEST_F(SubAccountDealsTest, ADealIsAppliedOncePerDay) {
    CAccountDataPtr store = subStore(BROKER_TYPE_FUTURE);
    SubAccount sub(store, config(1000));
    store->setInitialized(true);
    // The engine's answer comes back as onDeal's result, so 2 means the deal reached the engine
    // and 0 means that it was held back before it.
    m_engine->dealAnswer = 2;
    CDealDetailPtr first = deal("T1");
    EXPECT_EQ(2, sub.onDeal(first, false));
    // The same deal again (as the host's push and the recalculation both bring it).
    EXPECT_EQ(0, sub.onDeal(first->copy(), false));
    EXPECT_EQ(1, dealsAsked());
    // The deal object itself is re-stamped, not a copy, so its key must be read after onDeal; the
    // two lookups below rely on that.
    EXPECT_EQ(store->getAccountInfo(), first->m_accountInfo);
    EXPECT_EQ(1u, sub.deals().count(first->getKey()));
    EXPECT_TRUE(store->getData(CDealDetail::STORE_ID, first->getKey()));

    // A deal of a day already rolled over is filed and moves nothing.
    CDealDetailPtr late = deal("T2");
    // The store stands at 20260302, so this deal belongs to a day that has already been settled.
    // It must be visible in the store, yet stay out of deals() and away from the engine.
    late->m_strTradeDate = "20260227";
    EXPECT_EQ(0, sub.onDeal(late, false));
    EXPECT_EQ(1, dealsAsked());
    EXPECT_TRUE(store->getData(CDealDetail::STORE_ID, late->getKey()));
    EXPECT_EQ(0u, sub.deals().count(late->getKey()));

    // Removing the order's deals forgets them: the deal counts as new again.
    sub.reomveDeals("ST1");
    EXPECT_FALSE(store->getData(CDealDetail::STORE_ID, first->getKey()));
    // The answer is 2 once more because both traces of the deal are gone, the stored record and
    // the entry in deals(). If the entry were left behind, the deal would be taken for a repeat
    // and answer 0.
    EXPECT_EQ(2, sub.onDeal(first->copy(), false));

    // An order and a null pointer are answered with 0 and do not reach the engine. In the other
    // direction onOrder accepts a deal with true. The count of 2 below covers just the two
    // applications of T1.
    EXPECT_EQ(0, sub.onDeal(makeOrder(store->getAccountInfo(), "9"), false));
    EXPECT_EQ(0, sub.onDeal(IDataPtr(), false));
    EXPECT_TRUE(sub.onOrder(first, true));
    EXPECT_EQ(2, dealsAsked());
}

TEST_F(SubAccountDealsTest, SavesOnlyADealThatMovedPositions) {
    // With 0 the engine reports no change and nothing may be saved; with 3 it does, and the record
    // must be there. Both rows ask for saving by passing true.
    for (int answer : {0, 3}) {
        SCOPED_TRACE(answer);
        CAccountDataPtr store = subStore(BROKER_TYPE_FUTURE, "A", "71" + std::to_string(answer));
        SubAccount sub(store, config(1000));
        store->setInitialized(true);
        m_engine->dealAnswer = answer;
        EXPECT_EQ(answer, sub.onDeal(deal("T1"), true));
        // An empty BSON document takes 5 bytes, a four-byte length and a terminator, so a size
        // above 5 means that a record with at least one field was found.
        EXPECT_EQ(answer > 0, service()->readData(subaccount::TRADE_TABLE, sub.getTag()).objsize() > 5);
    }
}

TEST_F(SubAccountDealsTest, ReverseReposAndPledges) {
    // Market, code and offset decide together. Closing SH 204001 writes a repurchase record, and
    // opening the same code writes a pledge debt instead. The SZ code and the ordinary share, both
    // closed, write neither.
    struct Row {
        const char* market;
        const char* code;
        int offset;
        bool repurchase;
        bool pledge;
    } rows[] = {
        {"SH", "204001", OFFSET_CLOSE, true, false},
        {"SH", "204001", OFFSET_OPEN, false, true},
        {"SZ", "131990", OFFSET_CLOSE, false, false},
        {"SH", "600000", OFFSET_CLOSE, false, false},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " " + char(r.offset));
        CAccountDataPtr store = subStore(BROKER_TYPE_STOCK, "A", "72" + std::to_string(n++));
        SubAccount sub(store, config(1000));
        store->setInitialized(true);
        CDealDetailPtr d = deal("R1", r.market, r.code, r.offset);
        sub.onDeal(d, false);
        const std::string prefix = subaccount::repurchaseDealPrefix("20260302", sub.getTag());
        // The saved repurchase is looked up by trading day, sub-account tag and deal key together.
        // The deal's key is taken after onDeal, which has put the sub-account on the deal.
        EXPECT_EQ(r.repurchase, service()->readData(subaccount::REPO_TABLE, prefix + d->getKey()).objsize() > 5);
        EXPECT_EQ(r.pledge, !service()->readAllData(subaccount::REPO_TABLE, ".*pledgedebt-.*").empty());
        // The pledge debts are searched by a pattern that names no account, so a record left by
        // one row would be found by the next and spoil its expectation of none. Each row therefore
        // removes what it finds.
        for (const auto& e : service()->readAllData(subaccount::REPO_TABLE, ".*pledgedebt-.*"))
            service()->removeData(subaccount::REPO_TABLE, e.first);
    }
}

TEST_F(SubAccountDealsTest, OrderErrorsAreFiledUnderTheSubAccount) {
    CAccountDataPtr store = subStore(BROKER_TYPE_STOCK);
    SubAccount sub(store, config(1000));
    boost::shared_ptr<COrderError> error = boost::make_shared<COrderError>();
    error->m_accountInfo = makeAccountInfo(BROKER_TYPE_STOCK, "parent");
    error->ErrorID = 7;
    EXPECT_TRUE(sub.onOrderError(error));
    EXPECT_EQ(store->getAccountInfo(), error->m_accountInfo);
    // The error is looked up under the key it has after the call, when it already carries the
    // sub-account's account info.
    EXPECT_TRUE(store->getData(COrderError::STORE_ID, error->getKey()));
    // A record that is not an order error gets the same true as a real one, and onCancelError
    // answers 1 for a deal.
    EXPECT_TRUE(sub.onOrderError(deal("T1")));
    EXPECT_EQ(1, sub.onCancelError(deal("T1")));
}

// --- the day change ---

TEST_F(SubAccountDealsTest, DayChangeRollsTheFunds) {
    // Futures: one lot long opened today at 100 (a cost of 1000 at 10 a point), settled at
    // 103: 30 of settlement.
    CAccountDataPtr futures = subStore(BROKER_TYPE_FUTURE, "A", "7301");
    // This pointer is held across the day change and read afterwards, so the checks also require
    // that the stored record is changed in place and not replaced by a new one. The same goes for
    // the lot below.
    CAccountDetailPtr fd = futures->getAccountDetail();
    fd->m_dPreBalance = 1000;
    fd->m_dCloseProfit = 50;
    fd->m_dCommission = 5;
    fd->m_dIncrease = 100;
    fd->m_dDecrease = 20;
    fd->m_dFtRollAmount = 0;
    // This equals the increase less the decrease, 100 - 20. The roll must not count it on top of
    // those two, or the new opening balance would be 80 too high.
    fd->m_dNetAdjust = 80;
    futures->setData(testkit::makeFeeWithRates(futures->getAccountInfo(), testkit::makeContract("SHFE", "cu2605", 10)));
    CPositionDetailPtr lot = makePosition(futures->getAccountInfo(), "SHFE", "cu2605", 1);
    lot->m_bIsToday = true;
    lot->m_dOpenPrice = 100;
    lot->m_dPositionCost = 1000;
    lot->m_nFrozenVolume = 1;
    futures->setData(lot);
    // The settlement prices are given by instrument code and must be in place before onDateChange,
    // which values the lot with them.
    futures->setLastSettlement({{"cu2605", 103.0}});
    SubAccount fsub(futures, config(1000));
    fsub.onDateChange("20260303");
    // 1000 before, plus 50 of closed profit, less 5 of commission, plus 100 paid in, less 20 paid
    // out, plus the settlement gain of (103 - 100) x 10 x 1 = 30, makes 1155.
    EXPECT_DOUBLE_EQ(1155, fd->m_dPreBalance);
    // These amounts belong to the finished day and are now contained in the opening balance. Any
    // of them left standing would be counted a second time at the next roll.
    for (double v : {fd->m_dCloseProfit, fd->m_dCommission, fd->m_dIncrease, fd->m_dDecrease, fd->m_dNetAdjust,
                     fd->m_dFrozenCommission, fd->m_dPositionProfit, fd->m_dCloseProfitBase, fd->m_dFtRollAmount})
        EXPECT_EQ(0.0, v);
    EXPECT_EQ("20260303", fd->m_strTradingDay);
    // The frozen lot is released and becomes yesterday's: frozen goes from 1 to 0, while the
    // usable and yesterday volumes are both 1.
    EXPECT_EQ(0, lot->m_nFrozenVolume);
    EXPECT_EQ(1, lot->m_nYesterdayVolume);
    EXPECT_EQ(1, lot->m_nCanUseVolume);
    // The cost restarts from the settlement price, 103 x 10 x 1 = 1030, so the 30 already moved
    // into the balance does not show up again as profit of the new day.
    EXPECT_DOUBLE_EQ(1030, lot->m_dPositionCost);

    // Stock: a holding sold out today leaves 7 of profit, and goes.
    CAccountDataPtr stock = subStore(BROKER_TYPE_STOCK, "A", "7302");
    CAccountDetailPtr sd = stock->getAccountDetail();
    sd->m_dPreBalance = 1000;
    sd->m_dIncrease = 100;
    sd->m_dDecrease = 20;
    sd->m_dFtRollAmount = 4;
    CPositionDetailPtr closed = makePosition(stock->getAccountInfo(), "SH", "600000", 0);
    closed->m_dPositionProfit = 7;
    stock->setData(closed);
    SubAccount ssub(stock, config(1000));
    ssub.onDateChange("20260303");
    // 1000 + 100 - 20 + 7 = 1087. The roll amount of 4 is not part of the sum, and for a stock
    // account it is kept, as the next check shows.
    EXPECT_DOUBLE_EQ(1087, sd->m_dPreBalance);
    EXPECT_EQ(4, sd->m_dFtRollAmount);
    // A holding with no volume is dropped, but only after its profit of 7 has gone into the
    // balance; in the other order that money would be lost.
    EXPECT_TRUE(stock->getVector(CPositionDetail::STORE_ID).empty());
}

TEST_F(SubAccountDealsTest, DayChangeKeepsOnlyTheLastingRecords) {
    CAccountDataPtr store = subStore(BROKER_TYPE_FUTURE, "A", "7303");
    const CAccountInfoPtr info = store->getAccountInfo();
    // Orders are told apart by their insert date: the one of 20260302 goes, while the one already
    // dated with the new day stays.
    COrderDetailPtr yesterday = makeOrder(info, "1");
    yesterday->m_strInsertDate = "20260302";
    COrderDetailPtr today = makeOrder(info, "2");
    today->m_strInsertDate = "20260303";
    store->setData(yesterday);
    store->setData(today);
    store->setData(makeDeal(info, "T1", "S1", 1));
    boost::shared_ptr<CPositionStatics> statics = boost::make_shared<CPositionStatics>();
    statics->m_accountInfo = info;
    store->setData(statics);
    // The two combination records differ by exchange. The DCE one is dropped at the day change,
    // while the SHFE one must outlive it.
    for (const char* exchange : {"DCE", "SHFE"}) {
        boost::shared_ptr<CCombinePositionDetail> c = boost::make_shared<CCombinePositionDetail>();
        c->m_accountInfo = info;
        c->m_strExchangeID = exchange;
        c->m_strComTradeID = exchange;
        store->setData(c);
    }
    store->setData(testkit::makeFeeWithRates(info, testkit::makeContract("SHFE", "cu2605", 10)));
    store->setData(makePosition(info, "SHFE", "cu2605", 1));
    SubAccount sub(store, config(1000));
    // This fills the set of applied deals, so that the check after the day change proves it was
    // emptied and was not empty from the start.
    sub.onDeal(deal("T9"), false);
    ASSERT_EQ(1u, sub.deals().size());

    sub.onDateChange("20260303");
    EXPECT_TRUE(sub.deals().empty());
    EXPECT_FALSE(store->getData(COrderDetail::STORE_ID, yesterday->getKey()));
    EXPECT_TRUE(store->getData(COrderDetail::STORE_ID, today->getKey()));
    EXPECT_TRUE(store->getVector(CDealDetail::STORE_ID).empty());
    EXPECT_TRUE(store->getVector(CPositionStatics::STORE_ID).empty());
    const std::vector<IDataPtr> combined = store->getVector(CCombinePositionDetail::STORE_ID);
    ASSERT_EQ(1u, combined.size());
    EXPECT_EQ("SHFE", boost::dynamic_pointer_cast<CCombinePositionDetail>(combined[0])->m_strExchangeID);
    // The fee record, the holding with volume and the funds record carry over, since the new day
    // is valued from them.
    EXPECT_EQ(1u, store->getVector(CInstrumentFee::STORE_ID).size());
    EXPECT_EQ(1u, store->getVector(CPositionDetail::STORE_ID).size());
    EXPECT_TRUE(store->getAccountDetail());
}

TEST_F(SubAccountDealsTest, DayChangePairsTheDceSpreadsAgain) {
    CAccountDataPtr store = subStore(BROKER_TYPE_FUTURE, "A", "7304");
    const CAccountInfoPtr info = store->getAccountInfo();
    // Both legs and the spread itself have a fee record, the spread under its own combined code
    // "SP a2609&a2701".
    for (const char* code : {"a2609", "a2701", "SP a2609&a2701"})
        store->setData(testkit::makeFeeWithRates(info, testkit::makeContract("DCE", code, 10, 0.0, 0.0, 4000.0)));
    const auto leg = [&](const std::string& code, int direction, const std::string& tradeId) {
        CPositionDetailPtr h = makePosition(info, "DCE", code, 2, 0, direction);
        h->m_strTradeID = tradeId;
        h->m_strOpenDate = "20260302";
        h->m_dOpenPrice = 4000.0;
        // Each leg starts out as part of the combination "old", so the test can tell a fresh
        // pairing from one that was merely left alone.
        h->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
        h->m_strComTradeID = "old";
        h->m_eSideFlag = SIDE_LONG;
        store->setData(h);
    };
    leg("a2609", ENTRUST_BUY, "T1");
    leg("a2701", ENTRUST_SELL, "T2");
    boost::shared_ptr<CCombinePositionDetail> old = boost::make_shared<CCombinePositionDetail>();
    old->m_accountInfo = info;
    old->m_strExchangeID = "DCE";
    old->m_strComTradeID = "old";
    store->setData(old);

    SubAccount(store, config(1000)).onDateChange("20260303");
    // Yesterday's pairing goes; the rolled legs pair again under new ids.
    const std::vector<IDataPtr> combined = store->getVector(CCombinePositionDetail::STORE_ID);
    // Two legs of 2 lots each give two combination records, and neither of them may carry the old
    // id.
    EXPECT_EQ(2u, combined.size());
    for (const IDataPtr& c : combined)
        EXPECT_NE("old", boost::dynamic_pointer_cast<CCombinePositionDetail>(c)->m_strComTradeID);
    for (const IDataPtr& r : store->getVector(CPositionDetail::STORE_ID)) {
        CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(r);
        EXPECT_EQ(FUTURE_TRADE_COMBINATION, h->m_eFutureTradeType) << h->m_strInstrumentID;
        EXPECT_NE("old", h->m_strComTradeID);
    }
}

TEST_F(SubAccountDealsTest, CreditDayChangeRefreshesTheContracts) {
    // Friday to Monday: three days' interest on 360,000 at 10% a 360-day year.
    struct Row {
        // The date the store stands at before the change. The interest runs from it, so with an
        // empty date there is none and no warning, while an unreadable one also gives none but is
        // reported in the log.
        const char* oldDate;
        bool warned;
        double interest;
    } rows[] = {{"20260227", false, 300.0}, {"", false, 0.0}, {"2026x227", true, 0.0}};
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.oldDate);
        CAccountDataPtr store = subStore(BROKER_TYPE_CREDIT, "A", "74" + std::to_string(n++));
        // Replaces the date set by subStore, which is already the day this test changes to and
        // would leave no days to charge.
        store->setTradeDate(r.oldDate);
        for (int status : {COMPACT_STATUS_OPEN, COMPACT_STATUS_CLOSED, COMPACT_STATUS_CLOSED_BROKER,
                           COMPACT_STATUS_FROM_ORDER}) {
            boost::shared_ptr<CStkCompacts> c = boost::make_shared<CStkCompacts>();
            c->m_accountInfo = store->getAccountInfo();
            c->m_strExchangeID = "SH";
            c->m_strInstrumentID = "600000";
            // The status serves as the last character, so the four contracts carry different
            // entrust numbers and are not the same contract filed four times.
            c->m_strEntrustNo = std::string("E") + char(status);
            c->m_nOpenDate = 20260227;
            c->m_eCompactStatus = status;
            c->m_eCompactType = COMPACT_TYPE_FINANCING;
            c->m_dYearRate = 0.1;
            c->m_dRealCompactBalance = 360000;
            c->m_dCompactInterest = 0;
            c->m_dRealCompactInterest = 0;
            c->m_nCompactVol = 1000;
            c->m_nRepaidVol = 300;
            store->setData(c);
        }
        SubAccount sub(store, config(1000));
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
        sub.onDateChange("20260302");
        EXPECT_EQ(r.warned ? 1 : 0, log.count("[data changed] calcInterest WARNING: 74"));
        const std::vector<IDataPtr> left = store->getVector(CStkCompacts::STORE_ID);
        // Of the four statuses just one contract outlives the day change. Its carried volume is
        // what is still owed: 1000 - 300 repaid = 700.
        ASSERT_EQ(1u, left.size());
        EXPECT_EQ(700, boost::dynamic_pointer_cast<CStkCompacts>(left[0])->m_nCarriedVol);
        // 360000 x 0.1 / 360 = 100 a day, and 20260227 to 20260302 is three calendar days, which
        // makes 300. The weekend counts although nothing trades.
        EXPECT_DOUBLE_EQ(r.interest, boost::dynamic_pointer_cast<CStkCompacts>(left[0])->m_dRealCompactInterest);
    }
}

TEST_F(SubAccountDealsTest, OptionPositionsNetByExchangeSideAndCode) {
    struct Row {
        // The smaller side is taken off the larger, which keeps its side: 10 long against 4 short
        // leaves 6 long, and 4 against 10 leaves 6 short. Equal volumes leave no holding at all.
        int longVolume, shortVolume;
        int side;  // of the survivor; 0: none
        int volume;
    } rows[] = {{10, 4, SIDE_LONG, 6}, {4, 10, SIDE_SHORT, 6}, {5, 5, 0, 0}};
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.longVolume) + "/" + std::to_string(r.shortVolume));
        CAccountDataPtr store = subStore(BROKER_TYPE_STOCK_OPTION, "A", "75" + std::to_string(n++));
        const CAccountInfoPtr info = store->getAccountInfo();
        CInstrumentFeePtr fee = testkit::makeFeeWithRates(info, testkit::makeContract("SH", "10000001", 10000));
        // Settled at 0.2: the roll costs each holding at volume x 0.2 x 10000.
        fee->m_instrumentDetail->m_dLastSettlementPrice = 0.2;
        fee->m_instrumentDetail->m_dOptionMargin = 2000;
        fee->m_dOptionMarginRatio = 0.1;
        store->setData(fee);
        const auto add = [&](const std::string& market, int side, int volume, double cost) {
            CPositionDetailPtr p = makePosition(info, market, "10000001", volume, 0,
                                                side == SIDE_LONG ? ENTRUST_BUY : ENTRUST_SELL);
            p->m_eSideFlag = side;
            p->m_dOpenCost = cost;
            p->m_dPositionCost = cost;
            p->m_dMargin = 0.0;
            store->setData(p);
            return p;
        };
        add("SH", SIDE_LONG, r.longVolume, 100);
        add("SH", SIDE_SHORT, r.shortVolume, 40);
        // The same code on the other exchange is another instrument: it stays as it was.
        CPositionDetailPtr other = add("SZ", SIDE_SHORT, 3, 30);
        SubAccount sub(store, config(1000));
        sub.onDateChange("20260303");
        std::vector<CPositionDetailPtr> sh;
        for (const IDataPtr& d : store->getVector(CPositionDetail::STORE_ID)) {
            CPositionDetailPtr p = boost::dynamic_pointer_cast<CPositionDetail>(d);
            if (p->m_strExchangeID == "SH") sh.push_back(p);
        }
        // Netting by code alone would have taken these 3 short contracts into the SH pair, so both
        // their volume and their cost must be untouched.
        EXPECT_EQ(3, other->m_nVolume);
        EXPECT_EQ(30, other->m_dOpenCost);
        if (r.side == 0) {
            EXPECT_TRUE(sh.empty());
            continue;
        }
        ASSERT_EQ(1u, sh.size());
        EXPECT_EQ(r.side, sh[0]->m_eSideFlag);
        EXPECT_EQ(r.volume, sh[0]->m_nVolume);
        // The open costs of both sides are added, 100 + 40 = 140, not netted. The position cost
        // adds likewise after the roll: 10 x 0.2 x 10000 = 20000 and 4 x 0.2 x 10000 = 8000 give
        // 28000.
        EXPECT_DOUBLE_EQ(140, sh[0]->m_dOpenCost);
        EXPECT_DOUBLE_EQ(28000, sh[0]->m_dPositionCost);
        // The open price is the joined cost spread over the remaining volume, 140 / 6, without the
        // contract multiplier.
        EXPECT_DOUBLE_EQ(140.0 / r.volume, sh[0]->m_dOpenPrice);
        if (r.side == SIDE_SHORT) {
            // A short survivor is charged margin anew for its 6 contracts: 2000 each, raised by
            // the ratio of 0.1, gives 13200. A long one holds none.
            EXPECT_DOUBLE_EQ(2000 * 6 * 1.1, sh[0]->m_dMargin);
        } else {
            EXPECT_EQ(0.0, sh[0]->m_dMargin);
        }
    }
}

// An empty sub-account id marks the super account. Its deal is still there after the day change,
// where an ordinary sub-account's would have been purged.
TEST_F(SubAccountDealsTest, SuperAccountHasNoDayChangeOfItsOwn) {
    CAccountDataPtr store = subStore(BROKER_TYPE_FUTURE, "", "7601");
    store->setData(makeDeal(store->getAccountInfo(), "T1", "S1", 1));
    SubAccount sub(store, config(1000));
    sub.onDateChange("20260303");
    EXPECT_EQ(1u, store->getVector(CDealDetail::STORE_ID).size());
}

// --- new-issue allotments ---

class SubAccountAllotmentTest : public SubAccountDealsTest {
protected:
    void SetUp() override {
        SubAccountDealsTest::SetUp();
        m_parent = makeStore(BROKER_TYPE_STOCK, "P77", false);
        m_store = subStore(BROKER_TYPE_STOCK, "A", "P77");
        // The day is kept in milliseconds, hence the factor of 1000, while the order time below is
        // written in seconds.
        m_day = utils::timeToSeconds("20260227") * 1000;
        persist::CPersistService* s = service();
        s->writeData(subaccount::TRADE_TABLE, "subStock_SZ" + KEY_SPLITTER + "1", BSON("subStock_SZ" << "002999"),
                     false);
        const std::string parentKey = m_parent->getAccountInfo()->getKey();
        int n = 0;
        // The subscriptions of both sub-accounts under the parent: 2000 for A and 6000 for B. A's
        // part of any allotment is therefore 2000 / 8000, a quarter.
        for (const auto& account : {std::make_pair(m_store->getAccountInfo(), 2000),
                                    std::make_pair(otherSub(), 6000)}) {
            COrderInfo order;
            order.m_accountInfo = account.first;
            order.m_nOrderNum = account.second;
            order.m_dOrderTime = utils::timeToSeconds("20260227093000");
            // The key names the parent, the market and the code, and the leading number keeps the
            // two orders from overwriting each other. The records must be saved before a test
            // calls loadSubOrders.
            s->writeData(subaccount::TRADE_TABLE,
                         std::to_string(n++) + KEY_SPLITTER + "suborders" + KEY_SPLITTER + parentKey + KEY_SPLITTER +
                             "SZ" + KEY_SPLITTER + "002999" + KEY_SPLITTER + "x",
                         order.toBson(), false);
        }
    }
    CAccountInfoPtr otherSub() const {
        CAccountInfoPtr b = makeAccountInfo(BROKER_TYPE_STOCK, "P77");
        b->m_strSubAccountId = "B";
        return b;
    }
    std::map<std::string, IDataPtr> parentHolding(int volume, const std::string& code = "002999",
                                                  const std::string& name = "") {
        CPositionDetailPtr p = makePosition(m_parent->getAccountInfo(), "SZ", code, volume);
        p->m_strInstrumentName = name;
        p->m_dMarketValue = volume * 10.0;
        m_parent->setData(p);
        return m_parent->getMapData(CPositionDetail::STORE_ID);
    }
    // The subscription day at place `at` of the "SZ" trade dates (newest first).
    void dayAt(OpenSubAccount& sub, int at) {
        std::list<int64_t> dates;
        // The other places hold small filler numbers that cannot equal the subscription day, so it
        // occurs exactly once, at the place asked for.
        for (int i = 0; i < 5; ++i) dates.push_back(i == at ? m_day : 1000 + i);
        sub.setTradeDateList({{"SZ", dates}});
    }
    // The allotment check under both stores' locks, the parent's first, as the calculation runs it.
    void check(OpenSubAccount& sub, std::map<std::string, IDataPtr>& parent) {
        CAccountData::Lock parentLock(m_parent);
        CAccountData::Lock ownLock(m_store);
        sub.checkSubAccountPos(parent, m_parent);
    }
    std::vector<CPositionDetailPtr> own() {
        std::vector<CPositionDetailPtr> out;
        for (const IDataPtr& d : m_store->getVector(CPositionDetail::STORE_ID))
            out.push_back(boost::dynamic_pointer_cast<CPositionDetail>(d));
        return out;
    }

    CAccountDataPtr m_parent;
    CAccountDataPtr m_store;
    int64_t m_day = 0;
};

TEST_F(SubAccountAllotmentTest, TheAllotmentDaySharesOnce) {
    OpenSubAccount sub(m_store, config(1000));
    std::map<std::string, IDataPtr> parent = parentHolding(1000);
    sub.loadSubOrders(m_parent);
    // On the subscription day itself, and two or four trading days after it, a sub-account without
    // a share is given none.
    for (int at : {0, 2, 4}) {
        dayAt(sub, at);
        check(sub, parent);
        EXPECT_TRUE(own().empty()) << at;
    }
    dayAt(sub, 1);
    check(sub, parent);
    check(sub, parent);
    ASSERT_EQ(1u, own().size());
    // A quarter of the parent's 1000 is 250. The second check finds the share already there and
    // neither adds to it nor files another.
    EXPECT_EQ(250, own()[0]->m_nVolume);
    // The new share is stored under the key of the parent's holding, which is why the restart
    // further down has to file it anew.
    EXPECT_TRUE(m_store->getData(CPositionDetail::STORE_ID, parent.begin()->first));

    // Three days on the share follows the parent's holding.
    parent = parentHolding(2000);
    dayAt(sub, 3);
    // A restart files the share under the sub-account (load re-stamps the positions).
    CPositionDetailPtr share = own()[0];
    // The record is taken out before its account is changed, because it is filed under the key it
    // has now; changed first, it could no longer be found under that key.
    m_store->removeData(share);
    share->m_accountInfo = m_store->getAccountInfo();
    m_store->setData(share);
    check(sub, parent);
    // The parent's holding is now 2000, and a quarter of it is 500. The existing share is found
    // under its new key and adjusted.
    EXPECT_EQ(500, own()[0]->m_nVolume);
}

TEST_F(SubAccountAllotmentTest, TheListingDayMovesTheCode) {
    OpenSubAccount sub(m_store, config(1000));
    // Pairs the prefix of a listed code with the prefix of its subscription code, so a holding of
    // 780123 belongs to the listed share 600123.
    sub.setSubStockSH({{"600", "780"}});
    CPositionDetailPtr subscribed = makePosition(m_store->getAccountInfo(), "SH", "780123", 300);
    subscribed->m_nFrozenVolume = 300;
    m_store->setData(subscribed);
    CPositionDetailPtr listed = makePosition(m_parent->getAccountInfo(), "SH", "600123", 1000);
    listed->m_strInstrumentName = "N新股";
    // The listed holding is handed over in the map only and not put into the parent's store. No
    // subscription orders are loaded either: the move needs just the code pair and the parent's
    // holding.
    std::map<std::string, IDataPtr> parent = {{listed->getKey(), listed}};
    check(sub, parent);
    ASSERT_EQ(1u, own().size());
    EXPECT_EQ("600123", own()[0]->m_strInstrumentID);
    // Listing makes the shares tradable: the 300 frozen ones become usable and count as held since
    // yesterday, while the total is not taken from the parent's 1000.
    EXPECT_EQ(0, own()[0]->m_nFrozenVolume);
    EXPECT_EQ(300, own()[0]->m_nCanUseVolume);
    EXPECT_EQ(300, own()[0]->m_nYesterdayVolume);
    // The code is part of what identifies the holding, so it must be filed again after the change;
    // left under the old key, a lookup by the new one would miss it.
    EXPECT_TRUE(m_store->getData(CPositionDetail::STORE_ID, own()[0]->getKey()));
}

}  // namespace
}  // namespace zavodurez
