// One state, many threads: quotes pushed on the gateway's thread and orders on a host thread
// reach a script's handlers through the state's gate, on the owner's strand only, while the
// owner itself enters the state.
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/store/StoreFixture.h"
#include "recstore/records/COrderDetail.h"
#include "scriptbridge/ScriptKit.h"
#include "support/Wait.h"

namespace zavodurez {
namespace {

class ScriptThreadsTest : public testkit::StoreFixture {};

TEST_F(ScriptThreadsTest, QuotesAndRecordsFromTwoThreadsRunOnTheOwnersStrand) {
    const int kPushes = 300;
    boost::asio::io_context owner;
    auto guard = boost::asio::make_work_guard(owner);
    boost::asio::io_context::strand strand(owner);
    std::thread ownerThread([&] { owner.run(); });

    CAccountDataPtr store = makeStore(0, "THREADS");
    {
        scripttest::ScriptState s;
        luakit::LuaStateGatePtr gate = luakit::LuaStateGate::of(s.get());
        gate->setExecutor([&strand](luakit::LuaStateGate::Work w) { boost::asio::post(strand, std::move(w)); });
        {
            luakit::LuaStateGate::Scope inside(*gate);
            luabind::globals(s.get())["store"] = store;
            ASSERT_EQ("", s.run(R"(
                quotes, orders = 0, 0
                q = data.subQuote(1, "SH", "600000", function(tag, quote) quotes = quotes + 1 end, "q")
                o = data.subIData(store, ZW_COrderDetail, "", function(order) orders = orders + 1 end)
            )"));
        }
        std::thread gatewayThread([&] { scripttest::deliverQuotes(*m_gateway, kPushes); });
        std::thread hostThread([&] {
            for (int i = 0; i < kPushes; ++i) {
                auto order = boost::make_shared<COrderDetail>();
                order->m_accountInfo = store->getAccountInfo();
                order->m_strExchangeID = "SH";
                order->m_strInstrumentID = "600000";
                order->m_strOrderSysID = std::to_string(i);
                store->updateData(order);
            }
        });
        // The owner reads the counters meanwhile, through the gate as every entry does.
        auto counted = [&] {
            luakit::LuaStateGate::Scope inside(*gate);
            return s.run("assert(quotes == " + std::to_string(kPushes) + " and orders == " +
                         std::to_string(kPushes) + ")") == "";
        };
        gatewayThread.join();
        hostThread.join();
        EXPECT_TRUE(testsupport::waitUntil(counted));
        // The state closes below while its subscriptions still exist: later pushes deliver nothing.
    }
    auto late = boost::make_shared<CPriceData>();
    late->m_strExchangeID = "SH";
    late->m_strInstrumentID = "600000";
    m_gateway->deliver(late);
    guard.reset();
    ownerThread.join();
}

}  // namespace
}  // namespace zavodurez
