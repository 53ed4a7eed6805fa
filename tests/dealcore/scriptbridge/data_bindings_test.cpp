// The table "data" (quote and record subscriptions from the Lua stack), the store and filter
// classes, getPrice and the store lock as a scope.
#include <atomic>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/store/StoreFixture.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPriceData.h"
#include "scriptbridge/ScriptKit.h"

namespace zavodurez {
namespace {

using scripttest::ScriptState;

// The gateway inherited from the base fixture notes each subscription and each end of one, which
// lets the tests see what a script call did on the host's side.
class DataBindingsTest : public testkit::StoreFixture {
protected:
    // Makes a new record on each call, so two quotes of the same code are still two objects that
    // can be told apart by address.
    boost::shared_ptr<CPriceData> quote(const std::string& code, double last) {
        auto q = boost::make_shared<CPriceData>();
        q->m_strExchangeID = "SH";
        q->m_strInstrumentID = code;
        q->m_dLastPrice = last;
        return q;
    }
    // The store as the global `store` of the state.
    void exposeStore(const ScriptState& s, const CAccountDataPtr& store) {
        // The global holds the same store the test works with, not a second one, so what the test
        // puts in through updateData reaches handlers the script has subscribed.
        luabind::globals(s.get())["store"] = store;
    }
};

// Truncation goes towards zero: 1.9 becomes 1 and -1.5 becomes -1, where rounding down would give
// -2. The extra arguments after the handler come back in front of the quote, as a, 2, quote.
TEST_F(DataBindingsTest, SubQuoteTruncatesThePlatformAndDeliversExtrasFirst) {
    ScriptState s;
    // The handles are globals on purpose. A local would be garbage as soon as the chunk ended, and
    // the subscription could end before the quote is delivered.
    ASSERT_EQ("", s.run(R"(
        got = {}
        handle = data.subQuote(1.9, "SH", "600000", function(a, b, q) got = {a, b, q.m_dLastPrice} end, "a", 2)
        negative = data.subQuote(-1.5, "SH", "600001")
    )"));
    // Stops the test here if the count is wrong, because the next checks index into the list.
    ASSERT_EQ(2u, m_gateway->subscribed().size());
    EXPECT_EQ(1, m_gateway->subscribed()[0].platformId);
    EXPECT_EQ(-1, m_gateway->subscribed()[1].platformId) << "three arguments still subscribe";
    // The handler has run by the time deliver returns, so the script's table can be checked
    // straight away.
    m_gateway->deliver(quote("600000", 10.5));
    EXPECT_EQ("", s.run(R"(assert(got[1] == "a" and got[2] == 2 and got[3] == 10.5, tostring(got[3])))"));
    // The handle is the subscription: collected, it ends at the gateway.
    EXPECT_EQ("", s.run("handle = nil; negative = nil; collectgarbage(); collectgarbage()"));
    // Both subscriptions end, the one without a handler included.
    EXPECT_EQ(2u, m_gateway->unsubscribed().size());
}

// Each delivery hands the script its own quote: one kept by the handler stays the quote it was,
// and it is the host's record, usable wherever a script passes a quote.
TEST_F(DataBindingsTest, AHandlerKeepsEachQuoteAsItWasGiven) {
    ScriptState s;
    ASSERT_EQ("", s.run(R"(
        kept = {}
        handle = data.subQuote(1, "SH", "600000", function(q) kept[#kept + 1] = q end)
    )"));
    auto first = quote("600000", 10.5);
    auto second = quote("600000", 11.5);
    m_gateway->deliver(first);
    m_gateway->deliver(second);
    // Changes the first record after both deliveries. The script then reads 12.5 from kept[1],
    // because it holds this very object, and 11.5 from kept[2], which the change must not touch.
    first->m_dLastPrice = 12.5;
    EXPECT_EQ("", s.run(R"(
        collectgarbage()
        assert(#kept == 2 and not rawequal(kept[1], kept[2]))
        assert(kept[1].m_dLastPrice == 12.5, "the host's own record: " .. kept[1].m_dLastPrice)
        assert(kept[2].m_dLastPrice == 11.5, kept[2].m_dLastPrice)
        assert(kept[2]:getStructDes().m_nId == ZW_CPriceData and kept[2].m_strInstrumentID == "600000")
    )"));
    // Reads the quotes back as host pointers and compares addresses, so a copy with equal fields
    // would fail. Lua counts from 1, hence kept[1] for the first.
    const luabind::object kept = luabind::globals(s.get())["kept"];
    EXPECT_EQ(first, luabind::object_cast<boost::shared_ptr<CPriceData> >(kept[1]));
    EXPECT_EQ(second, luabind::object_cast<boost::shared_ptr<CPriceData> >(kept[2]));
}

// The count is looked at before the types, so two arguments give the count error. Types are exact:
// the text "1" is refused as a number and 600000 as a string, although Lua itself would convert
// both. A fourth argument may be left out, but if given it must be a function, so an explicit nil
// is an error.
TEST_F(DataBindingsTest, ArgumentsAreCheckedByCountThenExactType) {
    CAccountDataPtr store = makeStore(0, "D1");
    ScriptState s;
    exposeStore(s, store);
    struct Case {
        const char* call;
        // A part of the message, looked for anywhere in the text, since the position in the script
        // stands in front of it.
        const char* error;
    } cases[] = {
        {R"(data.subQuote(1, "SH"))", "param num is not right, must 3"},
        {R"(data.subQuote("1", "SH", "600000"))", "param 1 must be LUA_TNUMBER"},
        {R"(data.subQuote(1, 600000, "600000"))", "param 2 must be LUA_TSTRING"},
        {R"(data.subQuote(1, "SH", 600000))", "param 3 must be LUA_TSTRING"},
        {R"(data.subQuote(1, "SH", "600000", nil))", "param 4 must be LUA_TFUNCTION"},
        {R"(data.subIData({}, 542, ""))", "param 1 must be LUA_TUSERDATA"},
        {R"(data.subIData(store, "542", ""))", "param 2 must be LUA_TNUMBER"},
        {R"(data.subIData(store, 542, "", nil))", "param 4 must be LUA_TFUNCTION"},
    };
    for (const Case& c : cases) {
        const std::string error = s.run(std::string("local _ = ") + c.call);
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.call << " -> " << error;
        // A chunk loaded from text is named after that text, which is why its positions begin with
        // [string.
        EXPECT_EQ(0u, error.find("[string")) << "the script's position comes first: " << error;
    }
    // Not a store: the binder's conversion failure, before the later arguments are looked at.
    const std::string error = s.run(R"(local _ = data.subIData(g_dealcore, "x", ""))");
    // The second argument "x" is wrong too, so a message about param 2 would mean that the first
    // had been passed over.
    EXPECT_EQ(std::string::npos, error.find("param 2")) << error;
    // None of the refused calls above may leave a subscription behind.
    EXPECT_TRUE(m_gateway->subscribed().empty());
}

// The extra arguments "o" and 1 precede the record, so an order with system id 77 is noted as
// o177. Without a handler the call gives nil instead of a handle.
TEST_F(DataBindingsTest, SubIDataDeliversTheStoresRecordsToTheHandler) {
    CAccountDataPtr store = makeStore(0, "D2");
    ScriptState s;
    exposeStore(s, store);
    ASSERT_EQ("", s.run(R"(
        assert(data.subIData(store, ZW_COrderDetail, "") == nil, "no handler, no subscription")
        seen = {}
        sub = data.subIData(store, ZW_COrderDetail, "", function(t, n, r) seen[#seen + 1] = t .. n .. r.m_strOrderSysID end, "o", 1)
    )"));
    auto order = boost::make_shared<COrderDetail>();
    // The order carries the account of the store it goes into, as do the orders of the next test.
    order->m_accountInfo = store->getAccountInfo();
    order->m_strExchangeID = "SH";
    order->m_strInstrumentID = "600000";
    order->m_strOrderSysID = "77";
    store->updateData(order);
    EXPECT_EQ("", s.run(R"(assert(#seen == 1 and seen[1] == "o177", seen[1]))"));
    EXPECT_EQ("", s.run("sub = nil; collectgarbage(); collectgarbage()"));
    // A copy is a separate object, put in after the handle was collected; the count staying at 1
    // shows that the handler is no longer called.
    store->updateData(order->copy());
    EXPECT_EQ("", s.run("assert(#seen == 1)")) << "a collected handle ends the subscription";
}

TEST_F(DataBindingsTest, SubIDataWithARecordKeyDeliversThatRecordOnly) {
    CAccountDataPtr store = makeStore(0, "D3");
    // The reference goes into the system id as well, so the handler's notes tell which order it
    // was given: sys1 or sys2.
    auto order = [&](const std::string& ref) {
        auto o = boost::make_shared<COrderDetail>();
        o->m_accountInfo = store->getAccountInfo();
        o->m_strExchangeID = "SH";
        o->m_strInstrumentID = "600000";
        o->m_strOrderRef = ref;
        o->m_strOrderSysID = "sys" + ref;
        return o;
    };
    auto mine = order("1");
    auto other = order("2");
    // If the two orders shared a key, a subscription by key could not tell them apart and the test
    // would prove nothing.
    ASSERT_NE(mine->getKey(), other->getKey());
    ScriptState s;
    exposeStore(s, store);
    luabind::globals(s.get())["key"] = mine->getKey();
    ASSERT_EQ("", s.run(R"(
        seen = {}
        sub = data.subIData(store, ZW_COrderDetail, key, function(r) seen[#seen + 1] = r.m_strOrderSysID end)
    )"));
    store->updateData(other);
    store->updateData(mine);
    // The same order with more volume traded. It must still be delivered, so the traded volume may
    // not be part of the key.
    auto later = boost::dynamic_pointer_cast<COrderDetail>(mine->copy());
    later->m_nVolumeTraded = 100;
    store->updateData(later);
    // Of the four updates, the first and the last are for the other order, which leaves two notes,
    // both sys1.
    store->updateData(other->copy());
    EXPECT_EQ("", s.run(R"(assert(#seen == 2 and seen[1] == "sys1" and seen[2] == "sys1", #seen))"));
}

// The filter changes the list it is given, and returns itself so that calls can be chained. There
// is no tolerance: of 0.1, 0.1000001 and 0.1 the middle one goes, leaving c1 and c3, and the
// filter by code then leaves c3. An empty list stays empty. Positions in at() start at 0, unlike
// those of ipairs.
TEST_F(DataBindingsTest, VectorFilterKeepsExactMatchesInOrder) {
    ScriptState s;
    // Field ids are handed over as plain integers for the script to pass back to the filter.
    luabind::globals(s.get())["field"] = static_cast<int>(CPriceData::ITEM_m_dLastPrice);
    luabind::globals(s.get())["code"] = static_cast<int>(CPriceData::ITEM_m_strInstrumentID);
    EXPECT_EQ("", s.run(R"(
        local list = IDataVec()
        for i, price in ipairs({0.1, 0.1000001, 0.1}) do
            local q = CPriceData()
            q.m_dLastPrice = price
            q.m_strInstrumentID = "c" .. i
            list:push_back(q)
        end
        VectorFilter(list):filterDouble(field, 0.1)
        assert(list:size() == 2, list:size())
        assert(list:at(0).m_strInstrumentID == "c1" and list:at(1):getString(code) == "c3")
        VectorFilter(list):filterDouble(field, 0.1):filterString(code, "c3")
        assert(list:size() == 1)
        local empty = IDataVec()
        VectorFilter(empty):filterDouble(field, 0.1)
        assert(empty:size() == 0)
    )"));
}

// The result is compared on the host's side, where the constant for an unset price is at hand.
TEST_F(DataBindingsTest, GetPriceOfNoQuoteIsTheUnsetPrice) {
    ScriptState s;
    ASSERT_EQ("", s.run("p = getPrice(nil, 0, 0)"));
    lua_getglobal(s.get(), "p");
    EXPECT_EQ(INVALID_DOUBLE, lua_tonumber(s.get(), -1));
    // Takes the value off again, so the stack is left as it was found.
    lua_pop(s.get(), 1);
}

// The lock call passes its extra arguments to the function and returns all its results, here 5 and
// "in". An error inside still reaches the caller's pcall.
TEST_F(DataBindingsTest, StoreLockIsAScopeGivenBackEvenWhenTheScriptRaises) {
    CAccountDataPtr store = makeStore(0, "D3");
    ScriptState s;
    exposeStore(s, store);
    EXPECT_EQ("", s.run(R"(
        local a, b = CAccountData_Lock(store, function(x) return x, "in" end, 5)
        assert(a == 5 and b == "in")
        local ok, err = pcall(CAccountData_Lock, store, function() error("boom") end)
        assert(not ok and string.find(err, "boom"), err)
        kept = store  -- a reachable store holds no lock
    )"));
    std::atomic<bool> taken(false);
    // The store is locked from a second thread, since a lock left over on this one would keep that
    // thread waiting. A lock not given back therefore shows as a test that hangs in join.
    std::thread other([&] {
        CAccountData::Lock lock(store);
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken);
    // The store alone is one argument short, and the count is checked here as it is for the
    // subscription calls.
    EXPECT_NE(std::string::npos, s.run("CAccountData_Lock(store)").find("param num is not right, must 2"));
}

}  // namespace
}  // namespace zavodurez
