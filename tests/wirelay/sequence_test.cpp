// Several requests one after another on one connection: every one is answered, in order,
// whatever the handlers before it did (answered, thrown, answered by a reply package of their own).
#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "WireTestUtil.h"
#include "toolbox/YVError.h"
#include "wirelay/NetPackageAlloc.h"
#include "wirelay/RPCClient.h"
#include "wirelay/RPCServer.h"

using namespace net;
using wiretest::Collector;

namespace {

constexpr int REQUESTS = 6;

// Answers {"n": n}; throws for the calls whose bit is set in `throwMask` (calls counted from 0).
RPCFunc numbered(const std::shared_ptr<std::atomic<int>>& count, unsigned throwMask, bool byPackage) {
    return [count, throwMask, byPackage](const bson::BSONObj& p, long long seq, const NetConnectionPtr& c) {
        const int call = (*count)++;
        if (throwMask & (1u << call)) {
            if (call % 2) throw utils::YVError(-1, "refused");
            throw BSON("error" << "not logined");
        }
        const bson::BSONObj answer = BSON("n" << p["n"].numberInt());
        if (!byPackage) return answer;
        NetPackagePtr pkg = NetPackageAlloc::defaultInstance()->makeRequest(seq, PACKAGE_REPLY, c->mode());
        pkg->setReply(ANSWER_OK, answer);
        c->sendPackage(pkg, true);
        return bson::BSONObj();
    };
}

struct SequenceCase {
    const char* what;
    unsigned throwMask;  // bit i: the i-th call throws
    bool byPackage;      // answered by a reply package instead of the returned document
    int serverThreads;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.what; }

class SequenceOnOneConnection : public ::testing::TestWithParam<SequenceCase> {};

// Server and client on I/O services of their own, as the daemon and its clients are.
TEST_P(SequenceOnOneConnection, EveryRequestIsAnsweredInOrder) {
    const SequenceCase& c = GetParam();
    wiretest::IoThreads serverIo(c.serverThreads), clientIo(1);
    auto count = std::make_shared<std::atomic<int>>(0);
    unsigned short port = 0;
    auto server = boost::make_shared<RPCServer>(serverIo.io(), "127.0.0.1", port, true);
    server->registerFunc("call", numbered(count, c.throwMask, c.byPackage));
    server->start(true);
    {
        auto client = boost::make_shared<RPCClient>(clientIo.io(), "127.0.0.1", port);
        RPCClientConfig cfg;
        cfg.timeoutSecond = 2;
        cfg.requestTimeoutSecond = 3;
        client->setConfig(cfg);
        EXPECT_NO_THROW(client->subscribeByAlloc(FUNC_CONNECT, bson::BSONObj()));

        // One at a time, each waited for.
        for (int i = 0; i < REQUESTS; ++i) {
            const bool throws = c.throwMask & (1u << i);
            try {
                bson::BSONObj r = client->requestByAlloc("call", BSON("n" << i));
                EXPECT_FALSE(throws) << c.what << " call " << i;
                EXPECT_EQ(r["n"].numberInt(), i) << c.what;
            } catch (const bson::BSONObj& err) {
                EXPECT_NE(wiretest::errorId(err), WIRE_ERR_TIMEOUT) << c.what << " call " << i << " timed out";
                EXPECT_TRUE(throws) << c.what << " call " << i << ": " << err.toString();
            }
        }

        // All in flight at once: the answers come back in the order sent.
        count->store(0);
        Collector got;
        auto order = std::make_shared<std::vector<int>>();
        auto orderMutex = std::make_shared<std::mutex>();
        for (int i = 0; i < REQUESTS; ++i) {
            RPCResultFunc h = got.handler();
            client->emitRequest("call", BSON("n" << i), [h, order, orderMutex, i](const bson::BSONObj& r,
                                                                                 const bson::BSONObj& e, int f) {
                {
                    std::lock_guard<std::mutex> lock(*orderMutex);
                    order->push_back(i);
                }
                h(r, e, f);
            }, 0);
        }
        ASSERT_TRUE(got.waitFor(REQUESTS, 5)) << c.what << ": " << got.size() << " answers";
        const auto calls = got.calls();
        std::lock_guard<std::mutex> lock(*orderMutex);
        for (int i = 0; i < REQUESTS; ++i) {
            EXPECT_EQ((*order)[i], i) << c.what;
            EXPECT_NE(wiretest::errorId(calls[i].error), WIRE_ERR_TIMEOUT) << c.what << " call " << i;
            EXPECT_EQ(calls[i].ok(), !(c.throwMask & (1u << i))) << c.what << " call " << i;
        }
        client->close();
    }
    server.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceOnOneConnection,
    ::testing::Values(SequenceCase{"plain", 0u, false, 1}, SequenceCase{"first throws", 1u, false, 1},
                      SequenceCase{"first two throw", 3u, false, 1},
                      SequenceCase{"every other throws", 0x15u, false, 1},
                      SequenceCase{"first throws, packages", 1u, true, 1},
                      SequenceCase{"first throws, pool", 1u, false, 3},
                      SequenceCase{"every other throws, pool, packages", 0x15u, true, 3}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
