// The refusal lines of a server on a clock of the test's own (the I/O service is not run, so
// every summary comes from a later refusal or a flush).
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RpcFixture.h"
#include "wirelay/RefusalLog.h"

using net::detail::RefusalLog;

namespace {

RefusalLog::Clock::time_point g_now;
RefusalLog::Clock::time_point testNow() { return g_now; }
void at(double seconds) {
    g_now = RefusalLog::Clock::time_point() + std::chrono::duration_cast<RefusalLog::Clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

TEST(RefusalLog, TheFirstAfterAQuietWhileHaveLinesTheRestAreCountedByReason) {
    boost::asio::io_context io;
    auto log = std::make_shared<RefusalLog>(io, "127.0.0.1:7", &testNow);
    wiretest::WarnLog warn;
    struct Step {
        double at;
        const char* reason;
        std::vector<std::string> lines;  // what this refusal adds to the log
    } steps[] = {
        // A quiet start: the first of each reason has a line, four at most.
        {0.0, "wrong peer secret", {"wirelay: refusing connection p0: wrong peer secret"}},
        {0.1, "wrong peer secret", {}},
        {0.2, "r2", {"wirelay: refusing connection p2: r2"}},
        {0.3, "r3", {"wirelay: refusing connection p3: r3"}},
        {0.4, "r4", {"wirelay: refusing connection p4: r4"}},
        {0.5, "r5", {}},
        // Past the interval: its count comes first, and the refusals go on counted only.
        {1.2, "r5",
         {"wirelay: 2 connections to 127.0.0.1:7 refused in the last 1.2 s, not logged one by one "
          "(wrong peer secret: 1; r5: 1)"}},
        {1.3, "r6", {}},
        {2.5, "r6",
         {"wirelay: 2 connections to 127.0.0.1:7 refused in the last 1.3 s, not logged one by one (r5: 1; r6: 1)"}},
        {2.6, "r6", {}},
    };
    std::size_t seen = 0;
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n);
        at(s.at);
        log->note(false, "p" + std::to_string(n++), s.reason);
        const std::vector<std::string> lines = warn.lines();
        ASSERT_EQ(lines.size(), seen + s.lines.size()) << warn.text();
        for (std::size_t i = 0; i < s.lines.size(); ++i)
            EXPECT_NE(lines[seen + i].find(s.lines[i]), std::string::npos) << lines[seen + i];
        seen = lines.size();
    }
    at(2.7);
    log->flush();  // the server stops: what is counted is told
    ASSERT_EQ(warn.lines().size(), seen + 1);
    EXPECT_NE(warn.lines().back().find("wirelay: 2 connections to 127.0.0.1:7 refused in the last 0.2 s, not logged one "
                                       "by one (r6: 2)"),
              std::string::npos)
        << warn.text();
    at(10.0);
    log->note(true, "p10", "no peer secret within 5 s");
    EXPECT_NE(warn.lines().back().find("wirelay: closing connection p10: no peer secret within 5 s"), std::string::npos)
        << warn.text();
    at(11.5);
    // Nothing counted since p10 and its timer never ran: a quiet interval all the same.
    log->note(true, "p11", "no peer secret within 5 s");
    EXPECT_NE(warn.lines().back().find("wirelay: closing connection p11: no peer secret within 5 s"), std::string::npos)
        << warn.text();
    EXPECT_EQ(log->total(), 12);
}

}  // namespace
