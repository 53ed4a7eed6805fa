// Trading calendars and instrument lists loaded from the data server through canned replies.
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "kit/store/CannedDataServer.h"
#include "kit/store/StoreFixture.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace {

using testkit::CannedDataServer;

// Gives the start of a calendar day in milliseconds. Canned calendars and expected results both go
// through it, so they compare exactly without depending on how the date is converted.
int64_t day(int yyyymmdd) { return utils::timeToMilliseconds(yyyymmdd, 0); }

// Keeps the names in document order, because BSON is an ordered format. Comparing the result with
// a vector therefore checks the sequence of the fields as well as their presence.
std::vector<std::string> fieldNames(const bson::BSONObj& o) {
    std::vector<std::string> names;
    for (bson::BSONObjIterator it(o); it.more();) names.push_back(it.next().fieldName());
    return names;
}

// Drives the loaders with two separate canned servers, one answering calendar requests and one
// answering list requests, so a test can fail or count either phase on its own.
class DataServerLists : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The delay is static state of DataHelper. With zero, tests that provoke repeated
        // requests, up to 60 of them, run without waiting; TearDown has to put 1.0 back for
        // whatever runs next in the process.
        DataHelper::setNetRetryDelay(0.0);
    }
    void TearDown() override {
        DataHelper::setNetRetryDelay(1.0);
        // The collector is a singleton that outlives the fixture, and one test loads order limits
        // into it. It is read again here, before the base class tears down the store.
        ConfigCollector::instance()->readConfig("");
        StoreFixture::TearDown();
    }

    // Loads the markets; the progress calls are kept.
    void load(const std::set<std::string>& markets) {
        // Each call becomes one line such as "10000 CFFEX 20240105", so the order and the
        // arguments can be compared together. The lambda captures the fixture and is only used
        // while the load below runs.
        DataHelper::NetProgress progress = [this](int code, const std::string& market, const std::string& dayText) {
            m_progress.push_back(std::to_string(code) + " " + market + " " + dayText);
        };
        // The result vectors are refilled and not extended: a second load in the same test ends
        // with only its own exchanges.
        DataHelper::getStockListFromNet(markets, m_exchanges, m_instruments, m_dates.function(), m_lists.function(),
                                        progress);
    }

    // Replies are queued per market, and the requests are recorded in the order they came in. Both
    // carry over when a test calls load twice, so counts cover the whole test.
    CannedDataServer m_dates, m_lists;
    std::vector<CExchangeDetailPtr> m_exchanges;
    std::vector<CInstrumentDetailPtr> m_instruments;
    // Nothing clears this between loads, so a test that loads twice must check it after the first
    // one.
    std::vector<std::string> m_progress;
};

// ---- calendars ----

TEST_F(DataServerLists, TradeDateRequestCarriesTheCalendarWindow) {
    std::vector<int64_t> days;
    DataHelper::getTradeDateListFromNet(days, m_dates.function());
    // With no replies queued each of the six candidate markets is asked once, which gives six
    // requests. This is an ASSERT because the next line indexes the first of them.
    ASSERT_EQ(m_dates.requests().size(), 6u);
    const bson::BSONObj& r = m_dates.requests()[0];
    EXPECT_EQ(fieldNames(r), (std::vector<std::string>{"traderDate", "market", "stock", "metaId", "period",
                                                        "startTime", "timeTag", "count"}));
    EXPECT_EQ(r.getField("traderDate").type(), bson::NumberInt);
    EXPECT_EQ(r.getStringField("stock"), std::string("FFFFFF"));
    EXPECT_EQ(r.getIntField("metaId"), 2);
    // The period would also fit into 32 bits, so the stored BSON type is checked apart from the
    // value. The start time and time tag are beyond the 32-bit range and need the long type
    // anyway.
    EXPECT_EQ(r.getField("period").type(), bson::NumberLong);
    EXPECT_EQ(r.getField("period").Long(), 86400000LL);
    EXPECT_EQ(r.getField("startTime").type(), bson::NumberLong);
    EXPECT_EQ(r.getField("startTime").Long(), 631123200000LL);
    EXPECT_EQ(r.getField("timeTag").Long(), 2147483646000LL);
    EXPECT_EQ(r.getField("count").type(), bson::NumberInt);
    EXPECT_EQ(r.getIntField("count"), 1);
    // nobody answered: the list stays as it was
    EXPECT_TRUE(days.empty());
    // The order is part of the contract: the first market with a usable calendar wins, so a
    // different order could select a different calendar.
    EXPECT_EQ(m_dates.askedMarkets(), (std::vector<std::string>{"SHFE", "CFFEX", "DCE", "CZCE", "SH", "SZ"}));
}

TEST_F(DataServerLists, CalendarComesFromTheFirstMarketThatAnswers) {
    // Three kinds of useless answer come first: a calendar without days, an empty object and a
    // failing call. Each must lead on to the next market, and the failure must not reach the
    // caller.
    m_dates.reply("SHFE", CannedDataServer::calendar({}));
    m_dates.reply("CFFEX", bson::BSONObj());
    m_dates.fail("DCE");
    // packed reply; row 3 has no day
    m_dates.reply("CZCE", CannedDataServer::packedCalendar({day(20240102), day(20240103), day(20240104), -1}));
    // This reply differs from the CZCE one and must stay unused; if the search ran on, SH would
    // show up among the asked markets.
    m_dates.reply("SH", CannedDataServer::calendar({day(20200101)}));
    std::vector<int64_t> days;
    DataHelper::getTradeDateListFromNet(days, m_dates.function());
    // The row without a day, sent as -1, comes out as 0 and keeps its place, so four rows still
    // give four entries.
    EXPECT_EQ(days, (std::vector<int64_t>{day(20240102), day(20240103), day(20240104), 0}));
    EXPECT_EQ(m_dates.askedMarkets(), (std::vector<std::string>{"SHFE", "CFFEX", "DCE", "CZCE"}));
}

TEST_F(DataServerLists, FiveNewestDaysPerMarketNewestFirst) {
    std::vector<int64_t> many;
    // Builds 200 consecutive days in ascending order, so index 199 is the newest and the expected
    // result is indices 199 down to 195.
    for (int i = 0; i < 200; ++i) many.push_back(day(20230101) + i * utils::kSecondsPerDay * 1000);
    m_dates.reply("SH", CannedDataServer::calendar({day(20240102), day(20240103), day(20240104)}));
    m_dates.reply("SZ", CannedDataServer::packedCalendar(many));
    std::map<std::string, std::vector<int64_t> > out;
    // The empty market name is skipped: no entry is made for it, which is why the map ends with
    // two keys, and SZ behind it is still served.
    DataHelper::getTradeDateListBymarketFromNet(out, m_dates.function(), {"SH", "", "SZ"});
    // Each market gets exactly five slots. Three known days leave the last two at 0, so a reader
    // of the result must treat 0 as "no day".
    EXPECT_EQ(out["SH"], (std::vector<int64_t>{day(20240104), day(20240103), day(20240102), 0, 0}));
    EXPECT_EQ(out["SZ"], (std::vector<int64_t>{many[199], many[198], many[197], many[196], many[195]}));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(m_dates.requests()[0].getIntField("count"), 5);
}

TEST_F(DataServerLists, FiveNewestDaysStopAtTheFirstFailure) {
    m_dates.reply("SH", CannedDataServer::calendar({day(20240102)}));
    m_dates.fail("SZ");
    m_dates.reply("CZCE", CannedDataServer::calendar({day(20240102)}));
    std::map<std::string, std::vector<int64_t> > out;
    // The failure of SZ ends the loop without an exception. SH, read before it, keeps its padded
    // days, while CZCE gets no entry although a reply is waiting for it.
    DataHelper::getTradeDateListBymarketFromNet(out, m_dates.function(), {"SH", "SZ", "CZCE"});
    EXPECT_EQ(out["SH"], (std::vector<int64_t>{day(20240102), 0, 0, 0, 0}));
    EXPECT_EQ(out.count("CZCE"), 0u);
}

// ---- exchanges ----

TEST_F(DataServerLists, ExchangesFollowTheTableOrderAndAliases) {
    m_dates.reply("CFFEX", CannedDataServer::calendar({day(20240105)}));
    m_lists.reply("CFFEX", CannedDataServer::list("CFFEX", {BSON("0" << "IF2401" << "33" << "IF2401")}));
    // "IF" is an alias: the requests and the resulting exchange use CFFEX, which is why the
    // replies above are queued under that name.
    load({"IF"});
    ASSERT_EQ(m_exchanges.size(), 1u);
    EXPECT_EQ(m_exchanges[0]->m_strExchangeID, "CFFEX");
    EXPECT_EQ(m_exchanges[0]->m_strExchangeName, "中国金融期货交易所");
    // The trading day is the newest calendar day written as yyyymmdd text.
    EXPECT_EQ(m_exchanges[0]->m_strTradingDay, "20240105");
    EXPECT_EQ(m_progress, (std::vector<std::string>{"10000 CFFEX 20240105"}));

    m_dates.reply("SH", CannedDataServer::calendar({day(20240105)}));
    m_dates.reply("HGT", CannedDataServer::calendar({day(20240105)}));
    m_lists.reply("HGT", CannedDataServer::list("HGT", {BSON("0" << "00700" << "33" << "00700")}));
    // A std::set iterates HGT before SH, so SH coming out first shows that the loader follows its
    // own table and not the order of the argument. SH has a calendar but no list reply here, and
    // still gets its exchange entry.
    load({"HGT", "SH"});
    ASSERT_EQ(m_exchanges.size(), 2u);
    EXPECT_EQ(m_exchanges[0]->m_strExchangeID, "SH");
    EXPECT_EQ(m_exchanges[0]->m_strExchangeName, "上海交易所");
    EXPECT_EQ(m_exchanges[1]->m_strExchangeID, "HGT");
    EXPECT_EQ(m_exchanges[1]->m_strExchangeName, "沪港通");
}

// ---- stock rows ----

TEST_F(DataServerLists, StockRowsReadCodesTicksPricesAndListing) {
    // Keys are market and code, values are a limit and a unit (lots or shares). 000002 has a line
    // of its own with 300, yet as a new issue it must get the 100 of the SZ-IPO line.
    ConfigCollector::instance()->readConfig("[StkExchangeOrderLimit]\nSZ-IPO=100,手\nSZ-000002=300,股\n");
    // Four trading days, oldest first. The day count covers the listing day up to the newest day:
    // listed on 20240103 gives 3, listed on 20240102 gives 4.
    const std::vector<int64_t> days = {day(20240102), day(20240103), day(20240104), day(20240105)};
    m_dates.reply("SZ", CannedDataServer::calendar(days));
    // Pairs a raw server row with the values expected from it, so that a new case is a single
    // table entry.
    struct Row {
        bson::BSONObj row;
        const char* code;
        double tick, preClose, up, down;
        int dayCount, orderLimit;
        const char* expire;
    };
    // Numeric codes are padded to six digits, so 1 becomes "000001". A raw close of 1000 becomes
    // 10.0, and "5" = 100 with "6" = 50 then gives limits of 11.0 and 9.5. Without limits the
    // range is 0.0 to 100000.0. The listing date may be text or a number, and the expiry date is
    // trimmed; "0" or a missing value turns into "99999999".
    const std::vector<Row> rows = {
        // "18" = 10 -> 0.01; "5" = 0: no upper limit whatever "6" says
        {BSON("0" << 1 << "1" << "PingAn" << "18" << 10.0 << "2" << 1000.0 << "5" << 0 << "6" << 100 << "20"
                  << "20240103"),
         "000001", 0.01, 10.0, 100000.0, 0.0, 3, 1000000, "99999999"},
        // new issue on SZ: the "IPO" order limit, price limits from "5"/"6"
        {BSON("0" << 2 << "18" << 10.0 << "2" << 1000.0 << "5" << 100 << "6" << 50.0 << "20" << "19700101" << "21"
                  << " 20991231 "),
         "000002", 0.01, 10.0, 11.0, 9.5, -1, 100, "20991231"},
        // listed after the newest day; no "18": the market's price step
        {BSON("0" << 300001 << "2" << 100.0 << "20" << 20250101 << "21" << "0"), "300001", 0.01, 1.0, 100000.0,
         0.0, 0, 1000000, "99999999"},
        // listed on the oldest day: every day counts
        {BSON("0" << 3 << "18" << 1.0 << "20" << "20240102"), "000003", 0.001, 0.0, 100000.0, 0.0, 4, 1000000,
         "99999999"},
        // no listing date: the whole day list
        {BSON("0" << 4 << "18" << 10.0), "000004", 0.01, 0.0, 100000.0, 0.0, 4, 1000000, "99999999"},
    };
    std::vector<bson::BSONObj> raw;
    for (const auto& r : rows) raw.push_back(r.row);
    m_lists.reply("SZ", CannedDataServer::list("SZ", raw));
    load({"SZ"});

    // Must hold before the loop, which pairs instruments and rows by index; the loader keeps the
    // order of the reply.
    ASSERT_EQ(m_instruments.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].code);
        const CInstrumentDetail& d = *m_instruments[i];
        EXPECT_EQ(d.m_strExchangeID, "SZ");
        EXPECT_EQ(d.m_strInstrumentID, rows[i].code);
        EXPECT_EQ(d.m_strExchangeCode, rows[i].code);
        EXPECT_TRUE(d.m_bIsTrading);
        EXPECT_DOUBLE_EQ(d.m_dPriceTick, rows[i].tick);
        EXPECT_DOUBLE_EQ(d.m_dPreClose, rows[i].preClose);
        EXPECT_DOUBLE_EQ(d.m_dReferencePrice, rows[i].preClose);
        EXPECT_DOUBLE_EQ(d.m_dUpStopPrice, rows[i].up);
        EXPECT_DOUBLE_EQ(d.m_dDownStopPrice, rows[i].down);
        EXPECT_EQ(d.m_nDayCountFromIPO, rows[i].dayCount);
        EXPECT_EQ(d.m_nMaxOrderVolume, rows[i].orderLimit);
        EXPECT_EQ(d.m_strExpireDate, rows[i].expire);
    }
    EXPECT_EQ(m_instruments[0]->m_strInstrumentName, "PingAn");

    // the list request of a stock market names its fields
    ASSERT_EQ(m_lists.requests().size(), 1u);
    const bson::BSONObj& r = m_lists.requests()[0];
    EXPECT_EQ(fieldNames(r),
              (std::vector<std::string>{"market", "stock", "metaId", "period", "timeTag", "compress", "fields"}));
    EXPECT_EQ(r.getStringField("stock"), std::string("XXXXXX"));
    EXPECT_EQ(r.getIntField("metaId"), 2000);
    // The list is requested for the newest day of the calendar, so the calendar phase has to
    // finish before the list request can be built.
    EXPECT_EQ(r.getField("timeTag").Long(), day(20240105));
    EXPECT_TRUE(r.getBoolField("compress"));
    std::vector<std::string> fields;
    for (const auto& e : r.getField("fields").Array()) fields.push_back(e.String());
    // The sequence is compared too, including "18" at the end after "21".
    EXPECT_EQ(fields, (std::vector<std::string>{"0", "1", "2", "5", "6", "7", "8", "20", "21", "18"}));
}

TEST_F(DataServerLists, StockRowsReadInterestVolumesAndSuspension) {
    m_dates.reply("SH", CannedDataServer::calendar({day(20240105)}));
    m_lists.reply("SH", CannedDataServer::list("SH", {BSON("0" << 600000 << "35" << 1500 << "8" << 2000000000000LL
                                                               << "7" << 3000000000000LL << "37" << 2 << "22"
                                                               << "note"),
                                                      BSON("0" << 600001)}));
    // Interest arrives in thousandths, so 1500 becomes 1.5. The two volumes exceed the 32-bit
    // range and would be damaged by an int read. The second row carries only a code, and its
    // optional values must fall back to zero.
    load({"SH"});
    ASSERT_EQ(m_instruments.size(), 2u);
    EXPECT_EQ(m_instruments[0]->m_strInstrumentID, "600000");
    EXPECT_DOUBLE_EQ(m_instruments[0]->m_dAccruedInterest, 1.5);
    EXPECT_DOUBLE_EQ(m_instruments[0]->m_dFloatVolumn, 2000000000000.0);
    EXPECT_DOUBLE_EQ(m_instruments[0]->m_dTotalVolumn, 3000000000000.0);
    EXPECT_EQ(m_instruments[0]->m_nSuspendedType, 2);
    EXPECT_EQ(m_instruments[0]->m_strExtText2, "note");
    EXPECT_DOUBLE_EQ(m_instruments[1]->m_dAccruedInterest, 0.0);
    EXPECT_EQ(m_instruments[1]->m_nSuspendedType, 0);
}

// ---- other rows ----

TEST_F(DataServerLists, FuturesRowsWithDifferingCodesAreDropped) {
    m_dates.reply("SHFE", CannedDataServer::calendar({day(20240105)}));
    m_lists.reply("SHFE", CannedDataServer::list(
                              "SHFE", {BSON("0" << "cu2402" << "33" << "cu2402" << "1" << "copper" << "10" << "cu"
                                                << "9" << 5 << "18" << 10 << "16" << 500 << "2" << 68000.0 << "5"
                                                << 71400.0 << "6" << 64600.0 << "25" << 1 << "31" << 0 << "30" << 1
                                                << "20" << "20230216" << "21" << "20240215"),
                                       BSON("0" << "cu2403" << "33" << "CU2403")}));
    // "SF" is the alias for SHFE. The second row differs only in case, cu2403 against CU2403, and
    // is dropped, so the comparison of "0" and "33" is case sensitive.
    load({"SF"});
    ASSERT_EQ(m_instruments.size(), 1u);
    const CInstrumentDetail& d = *m_instruments[0];
    EXPECT_EQ(d.m_strInstrumentID, "cu2402");
    EXPECT_EQ(d.m_strExchangeCode, "cu2402");
    EXPECT_EQ(d.m_strInstrumentName, "copper");
    EXPECT_EQ(d.m_strProductID, "cu");
    EXPECT_EQ(d.m_nVolumeMultiple, 5);
    EXPECT_DOUBLE_EQ(d.m_dVolumeMultiple, 5.0);
    // Futures values are taken unscaled: "18" = 10 is a tick of 10.0 here, while the same value in
    // a stock row means 0.01. The limits are likewise plain prices and not distances from the
    // close.
    EXPECT_DOUBLE_EQ(d.m_dPriceTick, 10.0);
    EXPECT_EQ(d.m_nMaxOrderVolume, 500);
    EXPECT_DOUBLE_EQ(d.m_dUpStopPrice, 71400.0);
    EXPECT_TRUE(d.m_bIsTrading);
    EXPECT_FALSE(d.m_bIsRecent);
    EXPECT_EQ(d.m_nMainContract, 1);
    EXPECT_EQ(d.m_strOpenDate, "20230216");
    EXPECT_EQ(d.m_strExpireDate, "20240215");
    // the list request of a non-stock market names no fields
    EXPECT_FALSE(m_lists.requests()[0].hasField("fields"));
}

TEST_F(DataServerLists, OptionAndNeeqRowsTakeTheirOwnFields) {
    m_dates.reply("SHO", CannedDataServer::calendar({day(20240105)}));
    m_lists.reply("SHO", CannedDataServer::list(
                             "SHO", {BSON("0" << "10006000" << "33" << "10006000" << "10" << "510050(C)(2401)"
                                              << "21" << "x" << "42" << "20240124" << "40" << 2.5 << "43" << 7
                                              << "41" << "E")}));
    m_dates.reply("NEEQ", CannedDataServer::calendar({day(20240105)}));
    m_lists.reply("NEEQ",
                  CannedDataServer::list("NEEQ", {BSON("0" << "830001" << "33" << "830001" << "38" << 4 << "21"
                                                           << "20240101")}));
    // SHO is expected first although the set iterates NEEQ first, so the table order applies here
    // as well.
    load({"SHO", "NEEQ"});
    ASSERT_EQ(m_instruments.size(), 2u);
    const CInstrumentDetail& o = *m_instruments[0];
    // An option takes its expiry from "42"; the unusable "x" in "21" must not get through.
    EXPECT_EQ(o.m_strExpireDate, "20240124");
    EXPECT_DOUBLE_EQ(o.m_dOptionDouble, 2.5);
    EXPECT_EQ(o.m_nOptionInt, 7);
    EXPECT_EQ(o.m_strExtText3, "E");
    // The option market SHO is mapped to SH here, and "510050(C)(2401)" is cut at the brackets
    // into "510050" and "C".
    EXPECT_EQ(o.m_strOptionExchange, "SH");
    EXPECT_EQ(o.m_strProductPart1, "510050");
    EXPECT_EQ(o.m_strProductPart2, "C");
    const CInstrumentDetail& n = *m_instruments[1];
    // A NEEQ row ignores "21", so the date sent there does not become the expiry.
    EXPECT_EQ(n.m_strExpireDate, "99999999");
    EXPECT_EQ(n.m_nNeeqInt, 4);
}

TEST_F(DataServerLists, StockConnectPriceStepRowFillsTheDataCentre) {
    m_dates.reply("HGT", CannedDataServer::calendar({day(20240105)}));
    m_lists.reply("HGT",
                  CannedDataServer::list("HGT", {BSON("0" << "99999" << "33" << "99999" << "1"
                                                          << "a|b|c|d|e|f|0.25|0.001|x|0.5|0.005|y"),
                                                 BSON("0" << "00700" << "33" << "00700" << "9" << 1 << "43" << 100)}));
    // Code 99999 carries the price step table in its name field. Six leading pieces are skipped,
    // then come triples of upper bound, step and an unused piece. A price of 0.2 lies below 0.25
    // and gets 0.001; 0.4 lies between 0.25 and 0.5 and gets 0.005. The row still counts as an
    // instrument.
    load({"HGT"});
    ASSERT_EQ(m_instruments.size(), 2u);
    // For this market the multiple comes from "43" = 100 and not from "9" = 1, unlike the futures
    // row.
    EXPECT_EQ(m_instruments[1]->m_nVolumeMultiple, 100);
    EXPECT_DOUBLE_EQ(m_dataCenter->getPriceDiff("HGT", 0.2), 0.001);
    EXPECT_DOUBLE_EQ(m_dataCenter->getPriceDiff("HGT", 0.4), 0.005);
}

TEST_F(DataServerLists, PriceStepTableKeepsWholeTriplesOnly) {
    // The last triple lacks its third piece and is left out, so 0.4 finds no bound and falls back
    // to the default step, while the complete first triple still applies.
    DataHelper::ParseMinPriceDiff("HGTX", "a|b|c|d|e|f|0.25|0.001|x|0.5|0.005");
    EXPECT_DOUBLE_EQ(m_dataCenter->getPriceDiff("HGTX", 0.2), 0.001);
    EXPECT_DOUBLE_EQ(m_dataCenter->getPriceDiff("HGTX", 0.4), DataCenter::DEFAULT_PRICE_DIFF);
    // a piece that is no number stores nothing of the table
    EXPECT_THROW(DataHelper::ParseMinPriceDiff("HGTY", "a|b|c|d|e|f|0.25|0.001|x|0.5z|0.005|y"),
                 std::invalid_argument);
    // The first triple was valid, yet it is not stored either: the whole table has to parse before
    // anything reaches the data centre.
    EXPECT_DOUBLE_EQ(m_dataCenter->getPriceDiff("HGTY", 0.2), DataCenter::DEFAULT_PRICE_DIFF);
    // "nan" is accepted by the usual text-to-double conversions, so it needs a rejection of its
    // own; as a bound it would make every comparison false.
    EXPECT_THROW(DataHelper::ParseMinPriceDiff("HGTY", "a|b|c|d|e|f|nan|0.001|x"), std::invalid_argument);
}

// ---- retries ----

TEST_F(DataServerLists, RepeatedListPhaseDoesNotAppendTwice) {
    m_dates.reply("HGT", CannedDataServer::calendar({day(20240105)}));
    // the first reply fails on its second row, after the first was filled
    m_lists.reply("HGT", CannedDataServer::list("HGT", {BSON("0" << "00700" << "33" << "00700"),
                                                        BSON("0" << "99999" << "33" << "99999" << "1"
                                                                 << "a|b|c|d|e|f|bad|0.1|x")}));
    // Replies for one market are used up in order, so this one answers the second attempt. The row
    // filled by the failed attempt has to be discarded first, otherwise 00700 would appear twice.
    m_lists.reply("HGT", CannedDataServer::list("HGT", {BSON("0" << "00700" << "33" << "00700")}));
    load({"HGT"});
    ASSERT_EQ(m_instruments.size(), 1u);
    EXPECT_EQ(m_instruments[0]->m_strInstrumentID, "00700");
    EXPECT_EQ(m_lists.requests().size(), 2u);
}

TEST_F(DataServerLists, ReplyWithoutListIsAskedAgain) {
    m_dates.reply("DCE", CannedDataServer::calendar({day(20240105)}));
    m_lists.reply("DCE", bson::BSONObj());
    // A list without rows is treated like a reply without a list: both cause another request, and
    // only the third reply ends the phase.
    m_lists.reply("DCE", CannedDataServer::list("DCE", {}));
    m_lists.reply("DCE", CannedDataServer::list("DCE", {BSON("0" << "m2405" << "33" << "m2405")}));
    load({"DCE"});
    ASSERT_EQ(m_instruments.size(), 1u);
    EXPECT_EQ(m_lists.requests().size(), 3u);
}

TEST_F(DataServerLists, PhaseThatKeepsFailingEndsTheLoadWithAnError) {
    struct Case {
        const char* name;
        bool dateFails;
        bool listFails;
    } cases[] = {{"trading days throw", true, false}, {"list throws", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh servers for each case, so replies and recorded requests do not leak from one to
        // the other. The result vectors are shared, which also checks that the second load
        // replaces the first one's content.
        CannedDataServer dates, lists;
        dates.reply("SH", CannedDataServer::calendar({day(20240105)}));
        if (c.dateFails) dates.fail("SZ"); else dates.reply("SZ", CannedDataServer::calendar({day(20240105)}));
        lists.reply("SH", CannedDataServer::list("SH", {BSON("0" << 600000)}));
        if (c.listFails) lists.fail("SZ"); else lists.reply("SZ", CannedDataServer::list("SZ", {BSON("0" << 1)}));
        // An empty std::function, so the loader must cope with a caller that wants no progress
        // calls.
        DataHelper::NetProgress none;
        try {
            DataHelper::getStockListFromNet({"SH", "SZ"}, m_exchanges, m_instruments, dates.function(),
                                            lists.function(), none);
            ADD_FAILURE() << "no error";
        } catch (const char* text) {
            // the host catches the plain character string
            EXPECT_STREQ(text, "fatal error");
        } catch (...) {
            // A std::exception would land here as well; the thrown type matters, because a handler
            // for const char* does not catch it.
            ADD_FAILURE() << "not a plain character string";
        }
        // what was loaded before the failure stays
        EXPECT_EQ(m_exchanges.size(), 2u);
        // SH is complete even when the trading days of SZ fail, so both phases run for one market
        // before the next market starts.
        ASSERT_EQ(m_instruments.size(), 1u);
        EXPECT_EQ(m_instruments[0]->m_strInstrumentID, "600000");
        const std::vector<std::string> asked = c.dateFails ? dates.askedMarkets() : lists.askedMarkets();
        // A failing phase is tried three times and only for its own market; SH is not asked again.
        EXPECT_EQ(asked, (std::vector<std::string>{"SH", "SZ", "SZ", "SZ"}));
    }
}

TEST_F(DataServerLists, ServerWithoutTradingDayIsAskedABoundedNumberOfTimes) {
    m_dates.reply("CZCE", CannedDataServer::calendar({}));
    EXPECT_THROW(load({"CZCE"}), const char*);
    // An empty calendar is a valid reply and not a failure, so it is repeated far more often than
    // the three attempts of a throwing phase, but the number stays finite.
    EXPECT_EQ(m_dates.requests().size(), 60u);
    // Without a trading day there is no time tag for the list request, so that phase must not
    // start.
    EXPECT_TRUE(m_lists.requests().empty());
}

}  // namespace
}  // namespace zavodurez
