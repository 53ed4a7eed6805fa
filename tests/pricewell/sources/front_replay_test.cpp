// The simulated front's paced replay, seen from a bare session of its line protocol: records
// leave only for a subscriber, in the file's order; a front killed and started again on its
// state file goes on from its position; a late subscriber gets each instrument's last record.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

#include "SourcesKit.h"
#include "mdapi/FrontWire.h"
#include "support/ScratchDir.h"

namespace {

using srctest::FrontProgram;

// A session of the front's line protocol on a blocking socket (a receive bound keeps a broken
// front from hanging the test).
class LineSession {
public:
    explicit LineSession(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{20, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~LineSession() { close(m_fd); }
    bool connected() const { return m_connected; }
    void send(const std::vector<std::string>& words) {
        const std::string l = mdapi::wire::line(words);
        ASSERT_EQ(static_cast<ssize_t>(l.size()), write(m_fd, l.data(), l.size()));
    }
    // The next line's words; empty when the connection ended.
    std::vector<std::string> next() {
        for (;;) {
            const std::string::size_type at = m_pending.find('\n');
            if (at != std::string::npos) {
                const std::string l = m_pending.substr(0, at);
                m_pending.erase(0, at + 1);
                return mdapi::wire::words(l);
            }
            char buf[4096];
            const ssize_t n = read(m_fd, buf, sizeof buf);
            if (n <= 0) return {};
            m_pending.append(buf, static_cast<std::size_t>(n));
        }
    }
    // The update time and last price of the next depth record ("" when the connection ended).
    std::string nextDepth() {
        for (std::vector<std::string> w = next(); !w.empty(); w = next()) {
            if (w[0] != mdapi::wire::DEPTH || w.size() < 2) continue;
            CThostFtdcDepthMarketDataField d;
            std::string error;
            if (!mdapi::depthFromText(w[1], d, error)) return "bad record: " + error;
            return std::string(d.InstrumentID) + "@" + d.UpdateTime;
        }
        return std::string();
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    std::string m_pending;
};

const char* const kReplay =
    "InstrumentID=a,ExchangeID=SHFE,UpdateTime=09:30:00,LastPrice=10\n"
    "InstrumentID=a,ExchangeID=SHFE,UpdateTime=09:30:30,LastPrice=11\n"
    "InstrumentID=b,ExchangeID=SHFE,UpdateTime=09:30:30,LastPrice=21\n"
    "InstrumentID=a,ExchangeID=SHFE,UpdateTime=09:31:00,LastPrice=12\n"
    "InstrumentID=b,ExchangeID=SHFE,UpdateTime=09:31:00,LastPrice=22\n";

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void subscribe(LineSession& s, const std::vector<std::string>& codes) {
    s.send({mdapi::wire::LOGIN, "9999", "desk", "pw", "1"});
    for (const std::string& c : codes) s.send({mdapi::wire::SUB, c});
}

TEST(PacedFront, HoldsForItsSubscriberGoesOnFromItsStateAndServesTheLastPrices) {
    testsupport::ScratchDir dir("front-paced");
    std::ofstream(dir.file("replay.txt")) << kReplay;
    const std::vector<std::string> args = {"--replay", dir.file("replay.txt"), "--pace-ms", "5", "--state",
                                           dir.file("state"), "--trading-day", "20270104", "--stay"};
    FrontProgram front(args);
    {
        // Only a is subscribed: the replay plays a's records and stops at b's first.
        LineSession s(front.port());
        ASSERT_TRUE(s.connected());
        subscribe(s, {"a"});
        EXPECT_EQ("a@09:30:00", s.nextDepth());
        EXPECT_EQ("a@09:30:30", s.nextDepth());
        ASSERT_TRUE(srctest::waitUntil([&] { return fileText(dir.file("state")) == "20270104 2\n"; }));
    }
    // Killed and started again, it goes on after the two records played, not from the start,
    // and a subscriber first gets the last price of its instrument.
    front.restart(args);
    EXPECT_TRUE(front.waitFor("continues after record 2"));
    {
        LineSession s(front.port());
        ASSERT_TRUE(s.connected());
        subscribe(s, {"a", "b"});
        for (const char* want : {"a@09:30:30", "b@09:30:30", "a@09:31:00", "b@09:31:00"}) EXPECT_EQ(want, s.nextDepth());
        EXPECT_TRUE(front.waitFor("replayed 5"));
    }
    // The replay is done: the front stays up and a newcomer gets the last prices.
    LineSession late(front.port());
    ASSERT_TRUE(late.connected());
    subscribe(late, {"b", "a"});
    EXPECT_EQ("b@09:31:00", late.nextDepth());
    EXPECT_EQ("a@09:31:00", late.nextDepth());
}

TEST(PacedFront, AStateOfAnotherTradingDayReplaysFromTheStart) {
    testsupport::ScratchDir dir("front-paced-day");
    std::ofstream(dir.file("replay.txt")) << kReplay;
    std::ofstream(dir.file("state")) << "20270101 4\n";
    FrontProgram front({"--replay", dir.file("replay.txt"), "--pace-ms", "5", "--state", dir.file("state"),
                        "--trading-day", "20270104", "--stay"});
    LineSession s(front.port());
    ASSERT_TRUE(s.connected());
    subscribe(s, {"a"});
    EXPECT_EQ("a@09:30:00", s.nextDepth());
    EXPECT_EQ(0, front.count("continues after record 4"));
}

}  // namespace
