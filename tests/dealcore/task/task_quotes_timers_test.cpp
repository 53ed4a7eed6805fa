// A task's quotes (the waiting query, the standing and passing subscriptions), the handlers of
// what it hands its logic, and its timers.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kit/LogCapture.h"
#include "recstore/RecordConstants.h"
#include "support/Wait.h"
#include "kit/task/TaskRoadFixture.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {
namespace {

boost::shared_ptr<CPriceData> quoteOf(const std::string& code, double last) {
    boost::shared_ptr<CPriceData> quote = boost::make_shared<CPriceData>();
    quote->m_strExchangeID = "SH";
    quote->m_strInstrumentID = code;
    quote->m_dLastPrice = last;
    return quote;
}

class TaskQuotesTimersTest : public tasktest::TaskRoadFixture {};

TEST_F(TaskQuotesTimersTest, GetPriceAnswersAKnownQuoteAtOnce) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_broker->setQuote(10001, "SH", "600000", quoteOf("600000", 10.5));
    boost::shared_ptr<CPriceData> quote = m_task->getPrice(10001, "SH", "600000", 5);
    ASSERT_TRUE(quote);
    EXPECT_DOUBLE_EQ(10.5, quote->m_dLastPrice);
    EXPECT_TRUE(m_broker->subscribed().empty());
    // A known quote is answered without a subscription and without using up a request number.
    EXPECT_EQ(0, m_task->requestCount());
    EXPECT_EQ(1, log.count("price 600000 10.5"));
}

TEST_F(TaskQuotesTimersTest, GetPriceWithoutAQuoteGivesUpAfterItsWait) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_broker->setQuote(10001, "SH", "600001", quoteOf("600001", INVALID_DOUBLE));
    // A quote whose price is invalid does not count as an answer, so the call waits its 5 ms and
    // then returns that quote as it is. With no quote at all the result is null, as the next call
    // shows.
    EXPECT_TRUE(m_task->getPrice(10001, "SH", "600001", 5)->m_dLastPrice == INVALID_DOUBLE);
    EXPECT_FALSE(m_task->getPrice(10001, "SH", "600002", 5));
    EXPECT_EQ(2, m_task->requestCount());
    // The broker keeps a history of subscriptions apart from the live ones: two were made and none
    // is left.
    EXPECT_EQ(2u, m_broker->subscribed().size());
    EXPECT_EQ(0u, m_broker->liveSubscriptions()) << "each subscription ends with its call";
    EXPECT_EQ(0u, m_task->priceWaiterCount()) << "a waiter whose quote never came is removed";
    EXPECT_EQ(1, log.count("price 600001 invalid"));
    EXPECT_EQ(1, log.count("price 600002 invalid"));
    EXPECT_EQ(1, log.count("[zavodurez::TaskImp::getPrice] [cmd|5] [task|6-9001] price 600002 invalid"));
}

TEST_F(TaskQuotesTimersTest, AFirstQuoteEndsTheWait) {
    // The broker has the quote only once it pushes it; the wait would last a minute.
    std::thread broker([this]() {
        // Waiting for the live subscription makes sure getPrice has already missed the quote. Set
        // earlier, it would be answered at once and the wait never tested. A failing ASSERT leaves
        // this thread's function alone, and the query then runs out its minute.
        ASSERT_TRUE(testsupport::waitUntil([this]() { return m_broker->liveSubscriptions() == 1; }));
        // The quote is stored before it is pushed, so a caller woken by the push can already look
        // it up.
        m_broker->setQuote(10001, "SH", "600000", quoteOf("600000", 9.5));
        m_broker->deliverQuote(quoteOf("600000", 9.5));
    });
    boost::shared_ptr<CPriceData> quote = m_task->getPrice(10001, "SH", "600000", 60 * 1000);
    broker.join();
    ASSERT_TRUE(quote);
    EXPECT_DOUBLE_EQ(9.5, quote->m_dLastPrice);
    EXPECT_EQ(0u, m_task->priceWaiterCount());
}

TEST_F(TaskQuotesTimersTest, QuoteWaitsOnSeveralThreadsLoseNoRequestNumber) {
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([this, i]() {
            // The broker has no quote for these codes, so each call takes a request number, and a
            // wait of 0 ends it right away. Four threads with 25 calls make 100; a lost increment
            // would show as less.
            for (int n = 0; n < 25; ++n) m_task->getPrice(10001, "SH", "6" + std::to_string(i), 0);
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(100, m_task->requestCount());
    EXPECT_EQ(0u, m_task->priceWaiterCount());
}

TEST_F(TaskQuotesTimersTest, OneStandingSubscriptionPerInstrument) {
    std::vector<std::string> first, second, other;
    m_task->subscribePrice(10001, "SH", "600000", [&](boost::shared_ptr<CPriceData> q) { first.push_back(q->m_strInstrumentID); });
    m_task->subscribePrice(10001, "SH", "600000", [&](boost::shared_ptr<CPriceData> q) { second.push_back(q->m_strInstrumentID); });
    m_task->subscribePrice(10001, "SH", "600003", [&](boost::shared_ptr<CPriceData> q) { other.push_back(q->m_strInstrumentID); });
    m_task->subscribePrice(10001, "SH", "600004", QuoteCallback());
    // Four calls make two subscriptions: the repeat for 600000 is ignored and its first handler
    // stays, and the empty callback for 600004 subscribes nothing.
    EXPECT_EQ(2u, m_broker->subscribed().size());
    m_broker->deliverQuote(quoteOf("600000", 1.0));
    m_broker->deliverQuote(quoteOf("600003", 2.0));
    EXPECT_TRUE(first.empty()) << "quotes reach the logic on the strand";
    runStrand();
    EXPECT_EQ(std::vector<std::string>{"600000"}, first);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(std::vector<std::string>{"600003"}, other);

    // Passing subscriptions deliver every quote while the gateway keeps their handler.
    int passing = 0;
    m_task->getPrice_async(10001, "SH", "600005", [&](boost::shared_ptr<CPriceData>) { ++passing; });
    // Two quotes for one request give two calls, so the asynchronous query does not end with its
    // first answer.
    m_broker->deliverQuote(quoteOf("600005", 1.0));
    m_broker->deliverQuote(quoteOf("600005", 1.1));
    runStrand();
    EXPECT_EQ(2, passing);

    m_task->setTaskLogic(BaseTaskLogicPtr());
    m_broker->deliverQuote(quoteOf("600000", 1.0));
    runStrand();
    EXPECT_EQ(1u, first.size()) << "nothing reaches a task without its logic";
}

TEST_F(TaskQuotesTimersTest, RecordHandlersRunInRegistrationOrder) {
    std::vector<int> calls;
    m_task->subscribe(COrderInfo::TYPE_ID, [&](const IDataPtr&) { calls.push_back(1); });
    m_task->subscribe(COrderInfo::TYPE_ID, [&](const IDataPtr&) { calls.push_back(2); });
    m_task->pushData(newOrder());
    m_task->pushData(m_record);  // a type without handlers
    EXPECT_TRUE(calls.empty()) << "off the strand the handlers are queued there";
    runStrand();
    EXPECT_EQ((std::vector<int>{1, 2}), calls);
    m_task->setTaskLogic(BaseTaskLogicPtr());
    m_task->pushData(newOrder());
    runStrand();
    // The count stays at the two calls from before, so handlers registered earlier do not outlive
    // the logic.
    EXPECT_EQ(2u, calls.size());
}

TEST_F(TaskQuotesTimersTest, TimersRunOnTheStrandUntilTheTaskDropsItsLogic) {
    int once = 0, repeating = 0;
    m_task->startTimer(1000, true, [&]() { ++once; });
    m_task->startTimer(1000, false, [&]() { ++repeating; });
    m_clock->advance(999);
    EXPECT_EQ(0, once + repeating);
    // The clock goes to 1999, 2999 and 3999 in steps, which lets the repeating timer be set again
    // in between: it has then fired 1, 2 and 3 times, the single one once.
    for (int i = 0; i < 3; ++i) m_clock->advance(1000);
    EXPECT_EQ(1, once);
    EXPECT_EQ(3, repeating);
    m_task->setTaskLogic(BaseTaskLogicPtr());
    m_clock->advance(1000);
    // A second period would also catch a timer that was set once more after the logic had gone.
    m_clock->advance(1000);
    EXPECT_EQ(3, repeating);
}

}  // namespace
}  // namespace zavodurez
