// Position costs: folding deals, the persisted hash and trade keys, restarts, refolds.
#include <cfloat>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/cost/CostData.h"
#include "recstore/records/CCostDetail.h"
#include "recstore/records/COpenPriceAdjustItem.h"
#include "kit/store/StoreFixture.h"
#include "kit/store/PersistFile.h"

namespace zavodurez {
namespace {

using testkit::PersistFile;

// Two consecutive dates as year, month and day. Tests that cross a trade date save on the first
// and go on with the second.
const char* const kDay1 = "20260302";
const char* const kDay2 = "20260303";

// One trade as a table row. Exchange and trade id joined give the trade key that marks a deal as
// folded, so A1 on SH becomes SHA1, and ids in one table must differ within a market.
struct DealSpec {
    const char* tradeId;
    // '0' is a buy, which adds volume and amount to the cost; '1' is a sell, which takes volume
    // off.
    int offset;
    int volume;
    double amount;
    const char* time;
    const char* exchange;
    const char* code;
};

// Trade ids sort the sell first, so only a fold by time gets the worked example right.
const std::vector<DealSpec> kWorkedExample = {
    {"A1", '1', 150, 2000.0, "10:30:00", "SH", "600000"},
    {"B1", '0', 100, 1000.0, "09:30:00", "SH", "600000"},
    {"C1", '0', 200, 2600.0, "10:00:00.5", "SH", "600000"},
};

// Runs deals through a store, a CostData and the persisted hash. A typical test fills a store,
// builds the costs with newCosts, folds with calcCostByDeal, then flushes and restarts m_persist
// before reading back. Costs sit in a buffer until flushBuff writes them, so a restart without a
// flush before it has nothing new to show.
class CostTest : public testkit::StoreFixture {
protected:
    // The account id is the same on every call, so a second store built after a restart finds what
    // the first one saved. The sub-account id is set before the store is handed out because
    // initCostData, called later, works from the account info.
    CAccountDataPtr newStore(int brokerType = 2, const std::string& subAccount = "") {
        CAccountDataPtr store = makeStore(brokerType, "C5ACC", false);
        store->getAccountInfo()->m_strSubAccountId = subAccount;
        return store;
    }

    // The deals enter the store in table order, which need not be time order; sorting them is left
    // to the fold. The date given here should match the one passed to newCosts when the deals are
    // meant as that day's trades.
    static void addDeals(const CAccountDataPtr& store, const std::vector<DealSpec>& specs,
                         const std::string& date = kDay1) {
        for (const DealSpec& s : specs) {
            CDealDetailPtr d = testkit::makeDeal(store->getAccountInfo(), s.tradeId, std::string("O") + s.tradeId,
                                                 s.volume, s.exchange, s.code);
            d->m_nOffsetFlag = s.offset;
            // The fold adds up this amount, not price times volume, so it is set by hand to keep
            // the expected costs easy to work out.
            d->m_dTradeAmount = s.amount;
            d->m_strTradeTime = s.time;
            d->m_strTradeDate = date;
            store->setData(d);
        }
    }

    // The long position that carries the instrument's cost on that date.
    static CPositionDetailPtr addPosition(const CAccountDataPtr& store, const std::string& exchange,
                                          const std::string& code, int volume, const std::string& date = kDay1) {
        // Trade id and sub key are blanked and the side is set to long, so the position stands for
        // the whole holding of the instrument and not for a single trade.
        CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), exchange, code, volume);
        p->m_strOpenDate = date;
        p->m_strTradeID = "";
        p->m_strSubKey = "";
        p->m_eSideFlag = SIDE_LONG;
        store->setData(p);
        return p;
    }

    // Setting up also loads what was saved for the account, so costs and trade keys from an
    // earlier flush are present before the first fold. It succeeds once per object; a second call
    // on the same one is refused.
    static CostDataPtr newCosts(const CAccountDataPtr& store, const std::string& date = kDay1) {
        CostDataPtr cost = boost::make_shared<CostData>();
        EXPECT_TRUE(cost->initCostData(store, date));
        return cost;
    }

    // An instrument without a cost yields a record of zeros, so expecting zeros here does not show
    // that a record exists. Tests that need the difference also check the size of getData().
    static void expectCost(const CostDataPtr& cost, const std::string& exchange, const std::string& code,
                           int volume, double total, double single) {
        CCostDetailPtr c = cost->getCostDetail(exchange, code);
        EXPECT_EQ(volume, c->m_nVolume) << exchange << code;
        EXPECT_DOUBLE_EQ(total, c->m_dTotalCost) << exchange << code;
        EXPECT_DOUBLE_EQ(single, c->m_dSingleCost) << exchange << code;
    }

    // Reads the hash through the service and past CostData, so it shows what was really written
    // and not what is still buffered. Besides one field per instrument the hash has a field "deal"
    // with the dates.
    std::map<std::string, bson::BSONObj> storedHash(const CAccountDataPtr& store) {
        std::map<std::string, bson::BSONObj> fields;
        EXPECT_TRUE(m_persist.service()->readHashDatas(CostData::getKey(store->getAccountInfo()), fields,
                                                       "ZwTradeData", false));
        return fields;
    }

    // The storage behind the cost objects. Its content outlives restart(), which is how the tests
    // play the end of one process and the start of the next.
    PersistFile m_persist;
};

TEST_F(CostTest, WorkedExampleIsPersistedUnderTheAccountsCostKeys) {
    CAccountDataPtr store = newStore();
    addDeals(store, kWorkedExample);
    // The position is in the store before the fold, which is what lets calcCostByDeal write the
    // new cost into it as well as into the cost record.
    CPositionDetailPtr p = addPosition(store, "SH", "600000", 150);
    CostDataPtr cost = newCosts(store);
    EXPECT_TRUE(cost->calcCostByDeal(store));

    // By time the two buys come first: 100 for 1000, then 300 for 3600. The sell of 150 leaves
    // half the volume and so half the cost, 3600 * 150 / 300 = 1800, or 12.0 a share. Taking the
    // sell first would end in other figures.
    expectCost(cost, "SH", "600000", 150, 1800.0, 12.0);
    EXPECT_DOUBLE_EQ(1800.0, p->m_dTotalCost);
    EXPECT_DOUBLE_EQ(12.0, p->m_dSingleCost);

    ASSERT_TRUE(cost->flushBuff(true));
    m_persist.restart();

    const std::string accountKey = store->getAccountInfo()->getKey();
    // The first part of the key is fixed where genPersistKey would put a date, so the costs of one
    // day are found again under the same key on the next.
    EXPECT_EQ("99999999____" + accountKey + "____newcost", CostData::getKey(store->getAccountInfo()));
    std::map<std::string, bson::BSONObj> fields = storedHash(store);
    // One field for the instrument and one for the dates. The size is checked before the lookups
    // below because operator[] on the map adds a missing key.
    ASSERT_EQ(2u, fields.size());
    const bson::BSONObj& doc = fields[CCostDetail::genKey("SH", "600000")];
    std::vector<std::string> names;
    // Names are collected in stored order and compared as a vector, so a renamed, added or
    // reordered field fails the test. Saved documents from earlier runs depend on these names.
    for (bson::BSONObjIterator it(doc); it.more();) names.push_back(it.next().fieldName());
    EXPECT_EQ((std::vector<std::string>{"singleCost", "totalCost", "volume"}), names);
    EXPECT_DOUBLE_EQ(12.0, doc["singleCost"].Double());
    EXPECT_DOUBLE_EQ(1800.0, doc["totalCost"].Double());
    // The type is checked apart from the number: a volume stored as a double would still equal 150
    // but would be a different stored form.
    EXPECT_EQ(bson::NumberInt, doc["volume"].type());
    EXPECT_EQ(150, doc["volume"].Int());
    EXPECT_EQ(std::string(kDay1), fields["deal"].getStringField("date"));
    EXPECT_EQ(std::string(kDay1), fields["deal"].getStringField("saveDate"));

    std::set<std::string> ids;
    // The read returns the number of ids, and the ids carry the exchange in front. Without that
    // prefix, equal trade ids from two markets would be taken for one deal.
    EXPECT_EQ(3, m_persist.service()->readSetStrDatas("99999999____" + accountKey + "____newcostids", ids,
                                                      "ZwTradeData"));
    EXPECT_EQ((std::set<std::string>{"SHA1", "SHB1", "SHC1"}), ids);
}

// A restart on the trade date of the saved costs keeps the trade keys; on a new date the
// day's trades are folded on top of the saved costs.
TEST_F(CostTest, RestartKeepsTradeKeysOnlyOnTheSavedDate) {
    struct Case {
        const char* date;
        size_t idsAfterLoad;
        std::vector<DealSpec> newDeals;
        int volume;
        double total;
        double single;
    };
    const std::vector<Case> cases = {
        {kDay1, 3, {}, 150, 1800.0, 12.0},
        {kDay2, 0, {{"D1", '0', 50, 700.0, "09:31:00", "SH", "600000"}}, 200, 2500.0, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        CAccountDataPtr day1 = newStore();
        addDeals(day1, kWorkedExample);
        CostDataPtr first = newCosts(day1);
        first->calcCostByDeal(day1);
        ASSERT_TRUE(first->flushBuff(true));
        m_persist.restart();

        CAccountDataPtr store = newStore();
        // Comparing with a std::string compares the text; two plain char pointers would compare
        // addresses.
        if (c.date == std::string(kDay1))
            addDeals(store, kWorkedExample);
        else
            addDeals(store, c.newDeals, c.date);
        CostDataPtr cost = newCosts(store, c.date);
        // Checked before any fold, so the count comes from loading alone.
        EXPECT_EQ(c.idsAfterLoad, cost->getIDs().size());
        std::map<std::string, bson::BSONObj> bases;
        m_persist.service()->readHashDatas(CostData::getBaseKey(store->getAccountInfo(), kDay1), bases,
                                           "ZwTradeData", false);
        EXPECT_EQ(c.idsAfterLoad == 0 ? 0u : 1u, bases.size());  // a new date drops the old bases
        // The saved date stays on the first day in both cases, since loading on a new date does
        // not move it; a flush with true does.
        EXPECT_EQ(std::string(kDay1), cost->getDate(true));
        // The saved costs are in place before the fold on either date. A new day drops trade keys
        // and old bases but not the costs themselves.
        expectCost(cost, "SH", "600000", 150, 1800.0, 12.0);
        cost->calcCostByDeal(store);
        expectCost(cost, "SH", "600000", c.volume, c.total, c.single);

        // Start the next case from an empty hash.
        m_persist.service()->removeData("ZwTradeData", CostData::getKey(store->getAccountInfo()));
        // The trade keys are stored apart from the hash, so removing the hash alone would leave
        // the ids of this case behind.
        m_persist.service()->removeData("ZwTradeData", CostData::getTradeIdKey(store->getAccountInfo()));
    }
}

// The second fold finds the three trade keys already recorded and skips the deals. Counting them
// again would give 300 shares for 3600, which is still 12.0 a share, so volume and total are the
// figures that reveal a double count.
TEST_F(CostTest, FoldingTwiceWithoutClearingChangesNothing) {
    CAccountDataPtr store = newStore();
    addDeals(store, kWorkedExample);
    CostDataPtr cost = newCosts(store);
    cost->calcCostByDeal(store);
    cost->calcCostByDeal(store);
    expectCost(cost, "SH", "600000", 150, 1800.0, 12.0);
}

// The day's trades are folded on top of the previous day's cost; a refold after clearIDs,
// also after a restart of the same day, starts again from that cost.
TEST_F(CostTest, RefoldAfterClearingTradeKeysCountsEachDealOnce) {
    CAccountDataPtr day1 = newStore();
    addDeals(day1, {{"P1", '0', 100, 1000.0, "09:30:00", "SH", "600000"}});
    CostDataPtr yesterday = newCosts(day1);
    yesterday->calcCostByDeal(day1);
    ASSERT_TRUE(yesterday->flushBuff(true));
    m_persist.restart();

    // Q2 is in an instrument with no cost from the day before. Its refold has to start from zero,
    // otherwise it would end at 200 for 6000 with the price per share still at 30.0.
    const std::vector<DealSpec> today = {{"Q1", '0', 100, 1200.0, "09:35:00", "SH", "600000"},
                                         {"Q2", '0', 100, 3000.0, "09:40:00", "SZ", "000001"}};
    CAccountDataPtr store = newStore();
    addDeals(store, today, kDay2);
    CostDataPtr cost = newCosts(store, kDay2);
    cost->calcCostByDeal(store);
    expectCost(cost, "SH", "600000", 200, 2200.0, 11.0);
    expectCost(cost, "SZ", "000001", 100, 3000.0, 30.0);

    EXPECT_TRUE(cost->clearIDs());
    cost->calcCostByDeal(store);
    expectCost(cost, "SH", "600000", 200, 2200.0, 11.0);
    expectCost(cost, "SZ", "000001", 100, 3000.0, 30.0);

    ASSERT_TRUE(cost->flushBuff(true));
    m_persist.restart();
    CAccountDataPtr again = newStore();
    addDeals(again, today, kDay2);
    CostDataPtr reloaded = newCosts(again, kDay2);
    // The object is new, so the starting cost it goes back to can only have come from storage.
    // This is why the base is saved along with the cost.
    reloaded->clearIDs();
    reloaded->calcCostByDeal(again);
    expectCost(reloaded, "SH", "600000", 200, 2200.0, 11.0);
    expectCost(reloaded, "SZ", "000001", 100, 3000.0, 30.0);
}

// The same store across a change of trade date: the new day's refold starts from the cost the
// previous day ended with, not from the previous day's base.
TEST_F(CostTest, RefoldOnANewTradeDateStartsFromThatDaysBase) {
    CAccountDataPtr day1 = newStore();
    addDeals(day1, {{"P1", '0', 100, 1000.0, "09:30:00", "SH", "600000"}});
    CostDataPtr cost = newCosts(day1);
    cost->calcCostByDeal(day1);

    CAccountDataPtr day2 = newStore();
    addDeals(day2, {{"Q1", '0', 100, 1200.0, "09:35:00", "SH", "600000"}}, kDay2);
    // The date is moved before the new day's deals are folded, so that the cost at this moment
    // becomes their base. With false the saved date is left as it was.
    cost->setDate(kDay2, false);
    cost->calcCostByDeal(day2);
    expectCost(cost, "SH", "600000", 200, 2200.0, 11.0);
    cost->clearIDs();
    cost->calcCostByDeal(day2);
    expectCost(cost, "SH", "600000", 200, 2200.0, 11.0);
}

// A cost set from outside before a refold is the cost the day's deals are added to.
TEST_F(CostTest, CostSetFromOutsideIsWhatARefoldBuildsOn) {
    CAccountDataPtr store = newStore();
    addDeals(store, kWorkedExample);
    CostDataPtr cost = newCosts(store);
    cost->calcCostByDeal(store);

    CCostDetailPtr set = boost::make_shared<CCostDetail>();
    set->m_strExchangeID = "SH";
    set->m_strInstrumentID = "600000";
    set->m_nVolume = 100;
    set->m_dTotalCost = 500.0;
    set->m_dSingleCost = 5.0;
    cost->updateCost(set);
    cost->clearIDs();
    cost->calcCostByDeal(store);
    // 100 + 100 + 200 - 150 = 250; (500 + 1000 + 2600) * 250 / 400.
    expectCost(cost, "SH", "600000", 250, 2562.5, 10.25);
}

// Cost records are keyed by exchange and code together. With the code alone the two buys would
// merge into 200 shares for 4000.
TEST_F(CostTest, DealsOfOneCodeOnTwoMarketsHaveTwoCosts) {
    CAccountDataPtr store = newStore();
    addDeals(store, {{"S1", '0', 100, 1000.0, "09:30:00", "SH", "600000"},
                     {"S2", '0', 100, 3000.0, "09:30:01", "SZ", "600000"}});
    CostDataPtr cost = newCosts(store);
    cost->calcCostByDeal(store);
    expectCost(cost, "SH", "600000", 100, 1000.0, 10.0);
    expectCost(cost, "SZ", "600000", 100, 3000.0, 30.0);
}

// The last two checks tell a deal that was folded to a zero cost from one that was passed over.
// The standard bond leaves a trade key and a record of zeros, while the futures deal leaves
// neither.
TEST_F(CostTest, CodeClassesAndAccountKindsOfTheFold) {
    struct Case {
        const char* name;
        int brokerType;
        std::vector<DealSpec> deals;
        const char* exchange;
        const char* code;
        int volume;
        double total;
        double single;
        size_t ids;
    };
    const std::vector<Case> cases = {
        {"sell empties", 2,
         {{"E1", '0', 100, 1000.0, "09:30:00", "SH", "600000"}, {"E2", '1', 100, 1100.0, "09:31:00", "SH", "600000"}},
         "SH", "600000", 0, 0.0, 0.0, 2},
        {"reverse repo sell lowers only the volume", 2,
         {{"R1", '0', 100, 10000.0, "09:30:00", "SH", "204001"}, {"R2", '1', 50, 5000.0, "09:31:00", "SH", "204001"}},
         "SH", "204001", 50, 10000.0, 100.0, 2},
        {"standard bond has no cost", 3, {{"B1", '0', 100, 1000.0, "09:30:00", "SH", "888880"}}, "SH", "888880",
         0, 0.0, 0.0, 1},
        {"NEEQ and Stock Connect fold", 10, {{"N1", '0', 10, 55.0, "09:30:00", "NEEQ", "430001"}}, "NEEQ", "430001",
         10, 55.0, 5.5, 1},
        {"futures deals are skipped", 1, {{"F1", '0', 1, 5000.0, "09:30:00", "SHFE", "cu2605"}}, "SHFE", "cu2605",
         0, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = newStore(c.brokerType);
        addDeals(store, c.deals);
        CostDataPtr cost = newCosts(store);
        cost->calcCostByDeal(store);
        // In the reverse repo row the price per unit stays at 10000 / 100 = 100.0 after the sell,
        // although 50 units are left with the full total. Single cost is therefore not always
        // total divided by volume.
        expectCost(cost, c.exchange, c.code, c.volume, c.total, c.single);
        EXPECT_EQ(c.ids, cost->getIDs().size());
        EXPECT_EQ(c.ids == 0 ? 0u : 1u, cost->getData()->size());
    }
}

// The same deals without a position end at a total of 10000. With a position the market value
// wins: 5100 / 50 = 102.0, and the cost record is brought in line with the position.
TEST_F(CostTest, ReverseRepoPositionTakesItsMarketValueAsCost) {
    CAccountDataPtr store = newStore();
    addDeals(store, {{"R1", '0', 100, 10000.0, "09:30:00", "SH", "204001"},
                     {"R2", '1', 50, 5000.0, "09:31:00", "SH", "204001"}});
    CPositionDetailPtr p = addPosition(store, "SH", "204001", 50);
    p->m_dMarketValue = 5100.0;
    CostDataPtr cost = newCosts(store);
    cost->calcCostByDeal(store);
    EXPECT_DOUBLE_EQ(5100.0, p->m_dTotalCost);
    EXPECT_DOUBLE_EQ(102.0, p->m_dSingleCost);
    expectCost(cost, "SH", "204001", 50, 5100.0, 102.0);
}

// A corrected price is turned into a total with the volume of the position, or of the stored cost
// when there is no position. It fails if neither exists or if price or count is unset, and a
// failure must leave earlier costs untouched.
TEST_F(CostTest, FixSingleCostPersistsOrFails) {
    CAccountDataPtr store = newStore();
    CPositionDetailPtr p = addPosition(store, "SH", "600000", 300);
    CostDataPtr cost = newCosts(store);
    CCostDetailPtr held = boost::make_shared<CCostDetail>();
    held->m_strExchangeID = "SZ";
    held->m_strInstrumentID = "000002";
    held->m_nVolume = 200;
    held->m_dTotalCost = 2000.0;
    held->m_dSingleCost = 10.0;
    cost->updateCost(held);

    struct Case {
        const char* exchange;
        const char* code;
        double price;
        // Has to be set but does not supply the volume: the second row passes 1 and still gets 200
        // * 10.5 = 2100.
        int count;
        bool result;
        double total;
        int volume;
    };
    const std::vector<Case> cases = {
        {"SH", "600000", 10.5, 300, true, 3150.0, 300},        // from the position
        {"SZ", "000002", 10.5, 1, true, 2100.0, 200},          // a stored cost without position
        {"SZ", "000003", 10.5, 1, false, 0.0, 0},              // neither: nothing to keep it
        {"SH", "600000", INVALID_DOUBLE, 300, false, 0.0, 0},  // unset price
        {"SH", "600000", 9.0, 0x7fffffff, false, 0.0, 0}       // unset count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.price));
        COpenPriceAdjustItem item;
        item.m_strExchangeID = c.exchange;
        item.m_strInstrumentID = c.code;
        item.m_dSingleCost = c.price;
        item.m_nVolume = c.count;
        EXPECT_EQ(c.result, cost->fixSingleCost(store, item));
        // Total and volume of a failing row are fillers and are not compared.
        if (c.result) expectCost(cost, c.exchange, c.code, c.volume, c.total, c.price);
    }
    // The last two rows name this same instrument with prices that must be refused, so finding
    // 3150 here after the loop shows that they changed nothing.
    EXPECT_DOUBLE_EQ(3150.0, p->m_dTotalCost);
    EXPECT_DOUBLE_EQ(10.5, p->m_dSingleCost);
    EXPECT_EQ(0u, cost->getData()->count(CCostDetail::genKey("SZ", "000003")));

    ASSERT_TRUE(cost->flushBuff(false));
    m_persist.restart();
    std::map<std::string, bson::BSONObj> fields = storedHash(store);
    EXPECT_DOUBLE_EQ(3150.0, fields[CCostDetail::genKey("SH", "600000")]["totalCost"].Double());
    EXPECT_DOUBLE_EQ(10.5, fields[CCostDetail::genKey("SZ", "000002")]["singleCost"].Double());
    EXPECT_DOUBLE_EQ(2100.0, fields[CCostDetail::genKey("SZ", "000002")]["totalCost"].Double());
    // Uses count, as operator[] would create the very entry whose absence is being checked.
    EXPECT_EQ(0u, fields.count(CCostDetail::genKey("SZ", "000003")));
}

// No cost is buffered, so the hash ends up with the dates alone. The first flush sets both dates;
// the second, with false, moves "date" to the next day and leaves "saveDate" behind.
TEST_F(CostTest, SavesWriteDatesAndTradeKeysAlsoWithAnEmptyBuffer) {
    CAccountDataPtr store = newStore();
    CostDataPtr cost = newCosts(store);
    cost->addID("SHX1");
    ASSERT_TRUE(cost->flushBuff(true));
    cost->setDate(kDay2, false);
    ASSERT_TRUE(cost->flushBuff(false));

    std::map<std::string, bson::BSONObj> fields = storedHash(store);
    ASSERT_EQ(1u, fields.size());
    EXPECT_EQ(std::string(kDay2), fields["deal"].getStringField("date"));
    EXPECT_EQ(std::string(kDay1), fields["deal"].getStringField("saveDate"));
    std::set<std::string> ids;
    m_persist.service()->readSetStrDatas(CostData::getTradeIdKey(store->getAccountInfo()), ids, "ZwTradeData");
    EXPECT_EQ((std::set<std::string>{"SHX1"}), ids);
}

// A flush succeeds even with nothing buffered, so the second result alone would not show that the
// costs were kept. The lookup in the hash does.
TEST_F(CostTest, RefusedSaveKeepsTheBufferForTheNextOne) {
    CAccountDataPtr store = newStore();
    addDeals(store, kWorkedExample);
    CostDataPtr cost = newCosts(store);
    cost->calcCostByDeal(store);
    m_persist.service()->shutdown();
    EXPECT_FALSE(cost->flushBuff(true));
    m_persist.restart();
    ASSERT_TRUE(cost->flushBuff(true));
    EXPECT_EQ(1u, storedHash(store).count(CCostDetail::genKey("SH", "600000")));
}

TEST_F(CostTest, LookupsAndSetUpRules) {
    CAccountDataPtr store = newStore();
    CostDataPtr cost = newCosts(store);

    // A miss gives a fresh record of zeros, never a null pointer, and does not enter it into the
    // data. Callers can read the result without a check.
    CCostDetailPtr none = cost->getCostDetail("SH", "600001");
    ASSERT_TRUE(none);
    EXPECT_EQ(0, none->m_nVolume);
    EXPECT_DOUBLE_EQ(0.0, none->m_dTotalCost);
    EXPECT_DOUBLE_EQ(0.0, none->m_dSingleCost);
    EXPECT_TRUE(cost->getData()->empty());
    cost->appendToBuff(CCostDetailPtr());  // no record: nothing buffered, no crash
    cost->updateCost(CCostDetailPtr());
    EXPECT_TRUE(cost->getData()->empty());

    // The refused second call also keeps the date of the first.
    EXPECT_FALSE(cost->initCostData(store, kDay2));
    EXPECT_EQ(std::string(kDay1), cost->getDate(false));

    EXPECT_EQ("20260302____K____pledgedebt-1", CostData::genPersistKey(kDay1, "K", "pledgedebt-1"));
}

// A cost is written under the sub-account's own key first, so there is something to find. Set-up
// still succeeds for such an account, but loading reports false and takes nothing over.
TEST_F(CostTest, SubAccountLoadsNoCosts) {
    CAccountDataPtr child = newStore(2, "SUB1");
    bson::BSONObjBuilder doc;
    doc.append("singleCost", 12.0).append("totalCost", 1800.0).append("volume", 150);
    ASSERT_TRUE(m_persist.service()->writeHashDatas(CostData::getKey(child->getAccountInfo()),
                                                    {CCostDetail::genKey("SH", "600000")}, {doc.obj()}, false,
                                                    "ZwTradeData", false));
    CostDataPtr cost = newCosts(child);
    EXPECT_FALSE(cost->loadCost());
    EXPECT_TRUE(cost->getData()->empty());
}

// The result is microseconds since midnight: 9 * 3600 + 30 * 60 = 34200 seconds, times a million.
// A fraction is filled up to six digits, so .5 adds 500000. Missing seconds, hour 24, a seventh
// digit or trailing text give -1.
TEST(CostTradeTime, ReadsTimesOfDayAndOrdersUnreadableLast) {
    struct Case {
        const char* text;
        long long micros;
    };
    const std::vector<Case> cases = {
        {"09:30:00", 34200000000LL}, {"9:30:00", 34200000000LL},   {"09:30:00.5", 34200500000LL},
        {"23:59:59.123456", 86399123456LL}, {"", -1},            {"09:30", -1},
        {"24:00:00", -1},            {"09:30:00.1234567", -1},     {"09:30:00x", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.micros, CostData::parseTradeTime(c.text)) << c.text;

    auto deal = [](const char* time) {
        CDealDetailPtr d = boost::make_shared<CDealDetail>();
        d->m_strTradeTime = time;
        return IDataPtr(d);
    };
    EXPECT_TRUE(CostData::cmp(deal("09:30:00"), deal("09:30:00.000001")));
    EXPECT_FALSE(CostData::cmp(deal("10:00:00"), deal("09:59:59")));
    // As a number -1 would sort before any time of day, so the comparison has to treat it apart to
    // put a deal without a readable time last.
    EXPECT_TRUE(CostData::cmp(deal("14:00:00"), deal("")));
    EXPECT_FALSE(CostData::cmp(deal(""), deal("14:00:00")));
}

// One deal folded into a position that already holds the volume after it. The store here has
// no cost store, so the result is false and only the position shows the fold.
TEST_F(CostTest, OneDealFoldedIntoItsPosition) {
    struct Case {
        const char* name;
        int brokerType;
        int offset;
        const char* code;
        int volumeAfter;
        double totalBefore;
        double marketValue;
        double amount;
        double rate;
        int dealVolume;
        double total;
        double single;
    };
    // Marks rows where the fold must not touch the position. No real expectation in the table is
    // negative, so it cannot be mistaken for one.
    const double unchanged = -1.0;
    const std::vector<Case> cases = {
        {"Stock Connect buy at its rate", 7, '0', "600000", 100, 0.0, 0.0, 1000.0, 0.85, 100, 850.0, 8.5},
        {"Stock Connect sell takes the proceeds off", 7, '1', "600000", 50, 850.0, 0.0, 500.0, 0.85, 50, 425.0, 8.5},
        {"stock buy", 2, '0', "600000", 300, 1000.0, 0.0, 2600.0, 1.0, 200, 3600.0, 12.0},
        {"stock sell keeps the share of the volume left", 2, '1', "600000", 150, 3600.0, 0.0, 2000.0, 1.0, 150, 1800.0,
         12.0},
        {"sell to nothing", 3, '1', "600000", 0, 3600.0, 0.0, 2000.0, 1.0, 300, 0.0, 0.0},
        {"reverse repo follows its market value", 2, '1', "204001", 50, 10000.0, 5100.0, 5000.0, 1.0, 50, 5100.0,
         102.0},
        {"reverse repo without a market value keeps its cost", 2, '1', "204001", 50, 10000.0, INVALID_DOUBLE, 5000.0,
         1.0, 50, 10000.0, 200.0},
        {"standard bond", 2, '0', "888880", 100, 0.0, 0.0, 1000.0, 1.0, 100, 0.0, 0.0},
        {"futures account", 1, '0', "600000", 100, 5.0, 0.0, 1000.0, 1.0, 100, unchanged, unchanged},
        {"Stock Connect without a rate", 7, '0', "600000", 100, 5.0, 0.0, 1000.0, INVALID_DOUBLE, 100, unchanged,
         unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = newStore(c.brokerType);
        CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), "SH", c.code, c.volumeAfter);
        p->m_dTotalCost = c.totalBefore;
        // A start value that none of the folded rows expects, so a price left alone can be told
        // from one that was computed.
        p->m_dSingleCost = 0.05;
        p->m_dMarketValue = c.marketValue;
        CDealDetailPtr d = testkit::makeDeal(store->getAccountInfo(), "T1", "O1", c.dealVolume, "SH", c.code);
        d->m_nOffsetFlag = c.offset;
        d->m_dTradeAmount = c.amount;
        d->m_dExchangeRate = c.rate;
        d->m_strTradeDate = "20200102";  // an earlier day without settlement rate: the rate stays

        EXPECT_FALSE(CostData::calcCostByDeal(store, d, p));
        EXPECT_DOUBLE_EQ(c.total == unchanged ? c.totalBefore : c.total, p->m_dTotalCost);
        EXPECT_DOUBLE_EQ(c.single == unchanged ? 0.05 : c.single, p->m_dSingleCost);
    }
}

// The positions are added after the fold, so their costs can come only from the calls under test.
// The bulk refresh skips a position without a stored cost, whereas getCost writes the zeros of a
// missing record over the 7.0 and still returns true.
TEST_F(CostTest, StoredCostsReachThePositions) {
    CAccountDataPtr store = newStore();
    addDeals(store, {{"W1", '0', 100, 1000.0, "09:30:00", "SH", "600000"},
                     {"W2", '0', 100, 3000.0, "09:30:01", "SZ", "000001"}});
    CostDataPtr cost = newCosts(store);
    cost->calcCostByDeal(store);
    CPositionDetailPtr sh = addPosition(store, "SH", "600000", 100);
    CPositionDetailPtr other = addPosition(store, "SH", "600036", 100);
    other->m_dTotalCost = 7.0;

    cost->refreshPosotion(store);
    EXPECT_DOUBLE_EQ(1000.0, sh->m_dTotalCost);
    EXPECT_DOUBLE_EQ(10.0, sh->m_dSingleCost);
    EXPECT_DOUBLE_EQ(7.0, other->m_dTotalCost);  // no cost of its own: left alone

    EXPECT_TRUE(cost->getCost(other));
    EXPECT_DOUBLE_EQ(0.0, other->m_dTotalCost);
    EXPECT_DOUBLE_EQ(0.0, other->m_dSingleCost);
    EXPECT_FALSE(cost->getCost(CPositionDetailPtr()));

    CPositionDetailPtr sz = addPosition(store, "SZ", "000001", 100);
    EXPECT_TRUE(cost->updataPosition(store, "SZ", "000001"));
    EXPECT_DOUBLE_EQ(3000.0, sz->m_dTotalCost);
    // Having neither a cost nor a position for the instrument is no error.
    EXPECT_TRUE(cost->updataPosition(store, "SZ", "000009"));
}

// With a cost store attached by initFor, the fold of one deal also records the position's result,
// marks the trade key and moves the current date to the deal's. The total is 1000 + 2600 = 3600
// over the 300 already held.
TEST_F(CostTest, OneDealFoldRecordsThePositionsCostInTheStore) {
    CAccountDataPtr store = newStore();
    CostData::initFor(store, kDay1);
    CostDataPtr cost = store->getCostData();
    ASSERT_TRUE(cost);

    CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), "SH", "600000", 300);
    p->m_dTotalCost = 1000.0;
    CDealDetailPtr d = testkit::makeDeal(store->getAccountInfo(), "T9", "O9", 200, "SH", "600000");
    d->m_nOffsetFlag = OFFSET_OPEN;
    d->m_dTradeAmount = 2600.0;
    d->m_strTradeDate = kDay2;
    EXPECT_TRUE(CostData::calcCostByDeal(store, d, p));

    EXPECT_DOUBLE_EQ(3600.0, p->m_dTotalCost);
    EXPECT_DOUBLE_EQ(12.0, p->m_dSingleCost);
    expectCost(cost, "SH", "600000", 300, 3600.0, 12.0);
    EXPECT_TRUE(cost->isCalclated("SHT9"));
    EXPECT_EQ(std::string(kDay2), cost->getDate(false));

    // Passing false is enough to write the buffered cost; the flag concerns the saved date.
    ASSERT_TRUE(cost->flushBuff(false));
    EXPECT_DOUBLE_EQ(3600.0, storedHash(store)[CCostDetail::genKey("SH", "600000")]["totalCost"].Double());
}

}  // namespace
}  // namespace zavodurez
