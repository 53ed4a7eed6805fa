// The broker simulator: acceptance and refusal against money and holdings, fills at the quote
// in parts, cancels, margin trading, and the thread it answers on.
#include <cmath>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "host/broker_sim/BrokerSimulator.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/OrderResp.h"
#include "support/ScratchDir.h"

namespace zavodurez {
namespace {

using host::BrokerSimulator;

class BrokerSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sim.reset(new BrokerSimulator([this](const std::string& key, IDataPtr record) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pushes.emplace_back(key, record);
        }));
        m_stock = account(BROKER_TYPE_STOCK, "S1");
        m_futures = account(BROKER_TYPE_FUTURE, "F1");
        m_sim->addAccount(m_stock, 100000.0, 0.001);
        m_sim->addAccount(m_futures, 100000.0, 0.0, 0.1);
        m_sim->addInstrument("SHFE", "cu2701", 5);
        m_sim->setHolding(m_stock->getKey(), "SH", "600000", ENTRUST_BUY, 500, 4000.0);
        m_sim->start();
    }
    void TearDown() override { m_sim->stop(); }

    static boost::shared_ptr<CAccountInfo> account(int brokerType, const std::string& id) {
        auto info = boost::make_shared<CAccountInfo>();
        info->m_nBrokerType = brokerType;
        info->m_nPlatformId = 1;
        info->m_strAccountId = id;
        return info;
    }
    static boost::shared_ptr<CPriceData> quote(const std::string& market, const std::string& code, double last,
                                               double bid, int bidVolume, double ask, int askVolume) {
        auto q = boost::make_shared<CPriceData>();
        q->m_strExchangeID = market;
        q->m_strInstrumentID = code;
        q->m_dLastPrice = last;
        q->m_dBidPrice1 = bid;
        q->m_nBidVolume1 = bidVolume;
        q->m_dAskPrice1 = ask;
        q->m_nAskVolume1 = askVolume;
        return q;
    }
    static boost::shared_ptr<COrderInfo> orderOf(const boost::shared_ptr<CAccountInfo>& acct, const std::string& market,
                                                 const std::string& code, int direction, int offset, double price,
                                                 int volume) {
        auto o = boost::make_shared<COrderInfo>();
        o->m_accountInfo = acct;
        o->m_strExchangeId = market;
        o->m_strInstrumentId = code;
        o->m_nDirection = direction;
        o->m_nOffsetFlag = offset;
        o->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
        o->m_dPrice = price;
        o->m_nOrderNum = volume;
        o->m_zwTag = boost::make_shared<CZwOrderTag>();
        o->m_zwTag->m_nTaskId = 7;
        return o;
    }

    struct Answer {
        utils::YVError error;
        IDataPtr response;
    };
    Answer place(const boost::shared_ptr<COrderInfo>& o) {
        Answer answer;
        utils::YVError error;
        m_sim->order_sync(o->m_accountInfo, o, answer.response, &answer.error);
        m_sim->drain();
        return answer;
    }
    template <class T>
    std::vector<boost::shared_ptr<T> > pushed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<boost::shared_ptr<T> > found;
        for (const auto& p : m_pushes)
            if (auto r = boost::dynamic_pointer_cast<T>(p.second)) found.push_back(r);
        return found;
    }

    std::unique_ptr<BrokerSimulator> m_sim;
    boost::shared_ptr<CAccountInfo> m_stock;
    boost::shared_ptr<CAccountInfo> m_futures;
    std::mutex m_mutex;
    std::vector<std::pair<std::string, IDataPtr> > m_pushes;
};

TEST_F(BrokerSimTest, BuyFillsAtTheQuoteInPartsThenTheRestIsCancelled) {
    m_sim->publishQuote(quote("SH", "600001", 10.0, 9.99, 1000, 10.0, 300));
    const Answer answer = place(orderOf(m_stock, "SH", "600001", ENTRUST_BUY, OFFSET_OPEN, 10.05, 1000));
    ASSERT_TRUE(answer.error.isSuccess()) << answer.error.toString();
    auto resp = boost::dynamic_pointer_cast<OrderResp>(answer.response);
    ASSERT_TRUE(resp);
    EXPECT_TRUE(resp->m_bSuccess);

    auto deals = pushed<CDealDetail>();
    ASSERT_EQ(1u, deals.size());
    EXPECT_EQ(300, deals[0]->m_nVolume);
    EXPECT_DOUBLE_EQ(10.0, deals[0]->m_dPrice);
    EXPECT_DOUBLE_EQ(3000.0, deals[0]->m_dTradeAmount);
    EXPECT_DOUBLE_EQ(3.0, deals[0]->m_dComssion);
    ASSERT_TRUE(deals[0]->m_orderTag);
    EXPECT_EQ(7, deals[0]->m_orderTag->m_nTaskId);
    auto orders = pushed<COrderDetail>();
    ASSERT_EQ(2u, orders.size());
    EXPECT_EQ(ENTRUST_STATUS_REPORTED, orders[0]->m_nOrderStatus);
    EXPECT_EQ(ENTRUST_STATUS_7, orders[1]->m_nOrderStatus);
    EXPECT_EQ(700, orders[1]->m_nVolumeTotal);
    // The pushed records are copies: the broker's later changes do not reach them.
    EXPECT_EQ(1000, orders[0]->m_nVolumeTotal);

    // Another 200 at the next quote, then the rest is cancelled and its money freed.
    m_sim->publishQuote(quote("SH", "600001", 10.0, 9.99, 1000, 10.0, 200));
    m_sim->drain();
    auto cancelRequest = boost::make_shared<COrderInfo>();
    cancelRequest->m_orderTag = boost::make_shared<COrderTag>();
    cancelRequest->m_orderTag->m_strOrderSysID = orders[0]->m_strOrderSysID;
    IDataPtr cancelResponse;
    utils::YVError cancelError;
    m_sim->cancel_sync(m_stock, cancelRequest, cancelResponse, &cancelError);
    m_sim->drain();
    ASSERT_TRUE(cancelError.isSuccess()) << cancelError.toString();
    orders = pushed<COrderDetail>();
    EXPECT_EQ(ENTRUST_STATUS_CANCELED_5, orders.back()->m_nOrderStatus);
    EXPECT_DOUBLE_EQ(500.0, orders.back()->m_dCancelVolume);
    EXPECT_EQ(500, orders.back()->m_nVolumeTraded);
    EXPECT_NEAR(100000.0 - 5000.0 - 5.0, m_sim->cash(m_stock->getKey()), 1e-6);
    auto funds = pushed<CAccountDetail>();
    ASSERT_FALSE(funds.empty());
    EXPECT_NEAR(100000.0 - 5005.0, funds.back()->m_dAvailable, 1e-6);
    EXPECT_NEAR(0.0, funds.back()->m_dFrozenCash, 1e-6);
    EXPECT_EQ(500, m_sim->holding(m_stock->getKey(), "SH", "600001").volume);

    // Cancelling it again: the broker knows no open order of that id.
    m_sim->cancel_sync(m_stock, cancelRequest, cancelResponse, &cancelError);
    EXPECT_EQ(host::BROKER_SIM_CANCEL_FAILED, cancelError.errorID());
}

TEST_F(BrokerSimTest, RefusesWhatTheAccountCannotCover) {
    m_sim->publishQuote(quote("SH", "600000", 8.0, 7.99, 0, 8.01, 0));
    struct Case {
        const char* name;
        boost::shared_ptr<COrderInfo> order;
        const char* text;
    };
    auto marketOrder = orderOf(m_stock, "SZ", "000001", ENTRUST_BUY, OFFSET_OPEN, 0.0, 100);
    marketOrder->m_eBrokerPriceType = BROKER_PRICE_MARKET;
    const std::vector<Case> cases = {
        {"buy beyond the money", orderOf(m_stock, "SH", "600000", ENTRUST_BUY, OFFSET_OPEN, 8.0, 20000), "可用资金不足"},
        {"sell beyond the holding", orderOf(m_stock, "SH", "600000", ENTRUST_SELL, OFFSET_CLOSE, 8.0, 501), "可用持仓不足"},
        {"volume 0", orderOf(m_stock, "SH", "600000", ENTRUST_BUY, OFFSET_OPEN, 8.0, 0), "委托数量无效"},
        {"price NaN", orderOf(m_stock, "SH", "600000", ENTRUST_BUY, OFFSET_OPEN, std::nan(""), 100), "委托价格无效"},
        {"negative price", orderOf(m_stock, "SH", "600000", ENTRUST_BUY, OFFSET_OPEN, -1.0, 100), "委托价格无效"},
        {"market order without a quote", marketOrder, "无行情, 不能市价委托"},
        {"close of no futures holding", orderOf(m_futures, "SHFE", "cu2701", ENTRUST_SELL, OFFSET_CLOSE, 70000.0, 1),
         "可用持仓不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = place(c.order);
        EXPECT_EQ(host::BROKER_SIM_REFUSED, answer.error.errorID());
        EXPECT_EQ(c.text, answer.error.errorMsg());
        EXPECT_FALSE(answer.response);
    }
    EXPECT_TRUE(pushed<COrderDetail>().empty());
    EXPECT_DOUBLE_EQ(100000.0, m_sim->cash(m_stock->getKey()));
    EXPECT_EQ(0, m_sim->holding(m_stock->getKey(), "SH", "600000").frozen);
}

TEST_F(BrokerSimTest, SellFreezesTheHoldingUntilFilled) {
    place(orderOf(m_stock, "SH", "600000", ENTRUST_SELL, OFFSET_CLOSE, 8.5, 300));
    EXPECT_EQ(300, m_sim->holding(m_stock->getKey(), "SH", "600000").frozen);
    // A second sell may take only what is not frozen.
    EXPECT_EQ(host::BROKER_SIM_REFUSED,
              place(orderOf(m_stock, "SH", "600000", ENTRUST_SELL, OFFSET_CLOSE, 8.5, 201)).error.errorID());
    m_sim->publishQuote(quote("SH", "600000", 8.6, 8.6, 1000, 8.61, 1000));
    m_sim->drain();
    const host::SimHolding held = m_sim->holding(m_stock->getKey(), "SH", "600000");
    EXPECT_EQ(200, held.volume);
    EXPECT_EQ(0, held.frozen);
    // The diluted cost: 4,000 paid less the 2,577.42 the sale brought in.
    EXPECT_NEAR(1422.58, held.cost, 1e-9);
    EXPECT_NEAR(100000.0 + 2580.0 - 2.58, m_sim->cash(m_stock->getKey()), 1e-6);
}

TEST_F(BrokerSimTest, FuturesOpenAndCloseMoveMarginAndProfit) {
    m_sim->publishQuote(quote("SHFE", "cu2701", 70000.0, 69990.0, 10, 70000.0, 10));
    ASSERT_TRUE(place(orderOf(m_futures, "SHFE", "cu2701", ENTRUST_BUY, OFFSET_OPEN, 70000.0, 2)).error.isSuccess());
    // 2 lots x 5 x 70,000 at 10%: 70,000 of margin.
    EXPECT_NEAR(30000.0, m_sim->cash(m_futures->getKey()), 1e-6);
    m_sim->publishQuote(quote("SHFE", "cu2701", 70100.0, 70100.0, 10, 70110.0, 10));
    ASSERT_TRUE(place(orderOf(m_futures, "SHFE", "cu2701", ENTRUST_SELL, OFFSET_CLOSE, 70100.0, 2)).error.isSuccess());
    // Margin back, plus 100 x 5 x 2 of profit.
    EXPECT_NEAR(101000.0, m_sim->cash(m_futures->getKey()), 1e-6);
    auto funds = pushed<CAccountDetail>();
    ASSERT_FALSE(funds.empty());
    EXPECT_NEAR(1000.0, funds.back()->m_dCloseProfit, 1e-6);
    EXPECT_NEAR(0.0, funds.back()->m_dCurrMargin, 1e-6);
}

TEST_F(BrokerSimTest, PushesPositionsAfterDealsAndOnQuery) {
    m_sim->publishQuote(quote("SHFE", "cu2701", 70000.0, 69990.0, 10, 70000.0, 10));
    place(orderOf(m_futures, "SHFE", "cu2701", ENTRUST_BUY, OFFSET_OPEN, 70000.0, 2));
    auto positions = pushed<CPositionDetail>();
    ASSERT_EQ(1u, positions.size());
    EXPECT_EQ(m_futures->getKey(), positions[0]->m_accountInfo->getKey());
    EXPECT_EQ("cu2701", positions[0]->m_strInstrumentID);
    EXPECT_EQ(ENTRUST_BUY, positions[0]->m_nDirection);
    EXPECT_EQ(2, positions[0]->m_nVolume);
    EXPECT_NEAR(700000.0, positions[0]->m_dOpenCost, 1e-6);
    EXPECT_NEAR(70000.0, positions[0]->m_dOpenPrice, 1e-6);
    EXPECT_NEAR(70000.0, positions[0]->m_dMargin, 1e-6);

    // A close pushes the emptied position; the query answers with every holding of the account.
    m_sim->publishQuote(quote("SHFE", "cu2701", 70100.0, 70100.0, 10, 70110.0, 10));
    place(orderOf(m_futures, "SHFE", "cu2701", ENTRUST_SELL, OFFSET_CLOSE, 70100.0, 2));
    positions = pushed<CPositionDetail>();
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ(0, positions[1]->m_nVolume);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pushes.clear();
    }
    m_sim->publishQuote(quote("SH", "600000", 8.5, 8.49, 100, 8.5, 100));
    m_sim->queryPosition(m_stock, IDataPtr(), PrimitiveCallback(), false, false);
    m_sim->drain();
    positions = pushed<CPositionDetail>();
    ASSERT_EQ(1u, positions.size());
    EXPECT_EQ(500, positions[0]->m_nVolume);
    EXPECT_EQ(500, positions[0]->m_nCanUseVolume);
    EXPECT_NEAR(8.0, positions[0]->m_dOpenPrice, 1e-9);
    // 500 x 8.5 against the 4,000 paid.
    EXPECT_NEAR(250.0, positions[0]->m_dPositionProfit, 1e-6);
}

TEST_F(BrokerSimTest, BooksKeptInAFileAtEveryChangeComeBackInANewBroker) {
    testsupport::ScratchDir dir("broker-books");
    const std::string path = dir.file("books");
    std::string why;
    ASSERT_EQ(BrokerSimulator::BOOKS_NEW, m_sim->keepBooksIn(path, "20261228", why)) << why;
    m_sim->publishQuote(quote("SH", "600001", 10.0, 9.99, 1000, 10.0, 1000));
    place(orderOf(m_stock, "SH", "600001", ENTRUST_BUY, OFFSET_OPEN, 10.0, 100));
    // No quote of 600000 yet: the sale rests, its 100 shares held back.
    place(orderOf(m_stock, "SH", "600000", ENTRUST_SELL, OFFSET_CLOSE, 9.0, 100));

    // The first broker is never stopped nor asked for its books: the file has them already.
    auto restarted = [&](BrokerSimulator& again) {
        again.addAccount(m_stock, 100000.0, 0.001);
        return again.keepBooksIn(path, "20261228", why);
    };
    std::vector<std::pair<std::string, IDataPtr> > pushes;
    BrokerSimulator again([&pushes](const std::string& key, IDataPtr record) { pushes.emplace_back(key, record); });
    auto stranger = account(BROKER_TYPE_STOCK, "other");
    again.addAccount(stranger, 5.0, 0.0);
    ASSERT_EQ(BrokerSimulator::BOOKS_RESTORED, restarted(again)) << why;
    EXPECT_NEAR(100000.0 - 1000.0 - 1.0, again.cash(m_stock->getKey()), 1e-6);
    EXPECT_EQ(100, again.holding(m_stock->getKey(), "SH", "600001").volume);
    EXPECT_NEAR(1001.0, again.holding(m_stock->getKey(), "SH", "600001").cost, 1e-6);
    EXPECT_EQ(500, again.holding(m_stock->getKey(), "SH", "600000").volume);
    EXPECT_EQ(100, again.holding(m_stock->getKey(), "SH", "600000").frozen);
    EXPECT_EQ(1, again.quoteSequence());
    EXPECT_DOUBLE_EQ(5.0, again.cash(stranger->getKey()));
    // The sale rests on in the new broker and fills there, under a fresh trade id.
    again.start();
    again.publishQuote(quote("SH", "600000", 9.0, 9.0, 1000, 9.01, 1000));
    again.drain();
    EXPECT_EQ(400, again.holding(m_stock->getKey(), "SH", "600000").volume);
    EXPECT_EQ(0, again.holding(m_stock->getKey(), "SH", "600000").frozen);
    std::vector<std::string> tradeIds;
    for (const auto& p : pushes)
        if (auto deal = boost::dynamic_pointer_cast<CDealDetail>(p.second)) tradeIds.push_back(deal->m_strTradeID);
    ASSERT_EQ(1u, tradeIds.size());
    EXPECT_NE(pushed<CDealDetail>().at(0)->m_strTradeID, tradeIds[0]);
    again.stop();

    // Another day's books are not today's; a file that is not books stops the broker's start.
    BrokerSimulator nextDay([](const std::string&, IDataPtr) {});
    nextDay.addAccount(m_stock, 100000.0, 0.001);
    EXPECT_EQ(BrokerSimulator::BOOKS_NEW, nextDay.keepBooksIn(path, "20261229", why));
    EXPECT_DOUBLE_EQ(100000.0, nextDay.cash(m_stock->getKey()));
    std::ofstream(path, std::ios::trunc) << "not books";
    BrokerSimulator broken([](const std::string&, IDataPtr) {});
    EXPECT_EQ(BrokerSimulator::BOOKS_BROKEN, restarted(broken));
    EXPECT_NE(std::string::npos, why.find(path)) << why;
    EXPECT_FALSE(broken.restoreBooks(bson::BSONObj()));
}

TEST_F(BrokerSimTest, AStockAccountsFundsCountItsHoldingsAtTheLastQuote) {
    // 500 held at a cost of 4,000; unquoted, they count at cost.
    m_sim->queryFund(m_stock, IDataPtr(), PrimitiveCallback(), false, false);
    m_sim->drain();
    ASSERT_EQ(1u, pushed<CAccountDetail>().size());
    EXPECT_DOUBLE_EQ(104000.0, pushed<CAccountDetail>()[0]->m_dBalance);
    EXPECT_DOUBLE_EQ(0.0, pushed<CAccountDetail>()[0]->m_dPositionProfit);
    // A fill and the funds pushed with it: the holdings at that quote, so the balance moves by
    // the commission only, not by what was bought.
    m_sim->publishQuote(quote("SH", "600000", 8.5, 8.49, 1000, 8.5, 1000));
    place(orderOf(m_stock, "SH", "600000", ENTRUST_BUY, OFFSET_OPEN, 8.5, 100));
    const auto funds = pushed<CAccountDetail>();
    ASSERT_EQ(2u, funds.size());
    EXPECT_NEAR(100000.0 - 850.0 - 0.85, funds[1]->m_dAvailable, 1e-6);
    EXPECT_NEAR(600 * 8.5, funds[1]->m_dStockValue, 1e-6);
    EXPECT_NEAR(100000.0 - 0.85 + 500 * 8.5, funds[1]->m_dBalance, 1e-6);
    EXPECT_NEAR(600 * 8.5 - 4000.0 - 850.85, funds[1]->m_dPositionProfit, 1e-6);
}

TEST_F(BrokerSimTest, AScriptedAnswerTakesThePlaceOfTheBrokersWorkOnce) {
    m_sim->publishQuote(quote("SH", "600001", 10.0, 9.99, 1000, 10.0, 1000));
    m_sim->scriptOrder({utils::YVError(31, "closed"), IDataPtr()});
    const Answer refused = place(orderOf(m_stock, "SH", "600001", ENTRUST_BUY, OFFSET_OPEN, 10.0, 100));
    EXPECT_EQ(31, refused.error.errorID());
    EXPECT_EQ("closed", refused.error.errorMsg());
    EXPECT_TRUE(pushed<COrderDetail>().empty());
    EXPECT_DOUBLE_EQ(100000.0, m_sim->cash(m_stock->getKey()));
    // The next order is the broker's own again; both are in the log.
    EXPECT_TRUE(place(orderOf(m_stock, "SH", "600001", ENTRUST_BUY, OFFSET_OPEN, 10.0, 100)).error.isSuccess());
    EXPECT_EQ(100, m_sim->holding(m_stock->getKey(), "SH", "600001").volume);
    EXPECT_EQ(2u, m_sim->orders().size());
    EXPECT_TRUE(m_sim->cancels().empty());
}

TEST_F(BrokerSimTest, AnswersOnItsOwnThread) {
    m_sim->publishQuote(quote("SH", "600001", 10.0, 9.99, 1000, 10.0, 1000));
    std::promise<std::thread::id> answered;
    m_sim->order(m_stock, orderOf(m_stock, "SH", "600001", ENTRUST_BUY, OFFSET_OPEN, 10.0, 100),
                 [&answered](utils::YVError, IDataPtr) { answered.set_value(std::this_thread::get_id()); }, false,
                 false);
    EXPECT_NE(std::this_thread::get_id(), answered.get_future().get());
}

}  // namespace
}  // namespace zavodurez
