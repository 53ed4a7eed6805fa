#pragma once
// Kit of the data-source tests: a module manager that records what it answers, a data centre
// holding the futures lists, depth records written as text, and the simulated front as a
// program that the test talks to through its standard input and output.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Pricewell/VssManager.h"
#include "feedline/DataCenter.h"
#include "mdapi/DepthText.h"
#include "support/Wait.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"

namespace srctest {

using testsupport::waitUntil;

// The latest trading day of the lists: SF and DF, and an older one for ZF.
const int kTradeDay = 20261228;
const int kZfTradeDay = 20261224;

struct Reply {
    long long seq;
    bson::BSONObj doc;
};

// A manager whose answers to clients are recorded instead of sent.
class RecordingManager : public mdquoter::CVssManager {
public:
    RecordingManager(const std::string& configText, const se::DataCenterPtr& center)
        : CVssManager(net::RPCServerPtr(), configOf(configText), mdquoter::kPricewellLogger, center) {}
    void sendReply(const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr&) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies.push_back(Reply{seq, reply.getOwned()});
    }
    std::vector<Reply> replies() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies;
    }
    // Replies whose body holds a quote record ("C"."data") or a status.
    std::vector<Reply> quotesOf(long long seq) {
        std::vector<Reply> out;
        for (const Reply& r : replies())
            if (r.seq == seq && r.doc.hasField("data")) out.push_back(r);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies.clear();
    }
    static boost::shared_ptr<utils::Configuration> configOf(const std::string& text) {
        return boost::make_shared<utils::Configuration>(text);
    }

private:
    std::mutex m_mutex;
    std::vector<Reply> m_replies;
};
typedef boost::shared_ptr<RecordingManager> RecordingManagerPtr;

inline se::RPCStockCodeInfo instrument(const std::string& code, const std::string& name, double preClose, int multiple) {
    se::RPCStockCodeInfo i;
    i.code = i.exchangeCode = code;
    i.name = name;
    i.preClose = preClose;
    i.volumeMultiple = multiple;
    return i;
}

inline int64_t dayMs(int date) { return utils::d8_datetimeToSecond(date, 0) * 1000; }

// SF: rb2405 (3500, x10), rb2410 (3550, x10), zero (previous close 0); DF: m2405; ZF: SR405 (x10);
// IF: IF2406 (x300).
inline se::DataCenterPtr futuresCenter() {
    se::DataCenterPtr c(new se::DataCenter);
    const std::vector<int64_t> days = {dayMs(20261224), dayMs(kTradeDay)};
    c->setLists("SF", se::makeTradeDateList("SF", days),
                se::makeStockList("SF", {instrument("rb2405", "螺纹2405", 3500, 10),
                                         instrument("rb2410", "螺纹2410", 3550, 10), instrument("zero", "零", 0, 10)}));
    c->setLists("DF", se::makeTradeDateList("DF", days),
                se::makeStockList("DF", {instrument("m2405", "豆粕2405", 3000, 10)}));
    c->setLists("ZF", se::makeTradeDateList("ZF", {dayMs(kZfTradeDay)}),
                se::makeStockList("ZF", {instrument("SR405", "白糖405", 6000, 10)}));
    c->setLists("IF", se::makeTradeDateList("IF", days),
                se::makeStockList("IF", {instrument("IF2406", "沪深2406", 3800, 300)}));
    return c;
}

inline CThostFtdcDepthMarketDataField depth(const std::string& text) {
    CThostFtdcDepthMarketDataField d;
    std::string error;
    EXPECT_TRUE(mdapi::depthFromText(text, d, error)) << error;
    return d;
}

inline bson::BSONObj quoteMessage(const std::string& market, const std::string& stock, int metaId, long long period,
                                  const bson::BSONObj& data) {
    return BSON("F" << BSON("M" << market << "S" << stock << "I" << metaId << "P" << period) << "C"
                    << BSON("data" << data));
}

inline bson::BSONObj subscription(const std::string& market, const std::string& stock, int metaId) {
    return BSON("market" << market << "stock" << stock << "metaId" << metaId << "period" << 0LL);
}

// The simulated front as its own program; what it prints is kept line by line.
class FrontProgram {
public:
    explicit FrontProgram(const std::vector<std::string>& args = {}) { start(args); }
    ~FrontProgram() { kill(); }
    void start(const std::vector<std::string>& extra) {
        int in[2], out[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        std::vector<std::string> args = {MDFRONT_BIN};
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_reader = std::thread([this] { readLines(); });
        ASSERT_TRUE(waitFor("ready port=")) << "the front did not say it was ready";
        for (const std::string& l : lines())
            if (l.compare(0, 11, "ready port=") == 0) m_port = std::stoi(l.substr(11));
    }
    void kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_in >= 0) close(m_in);
        m_in = -1;
        if (m_reader.joinable()) m_reader.join();
        if (m_out >= 0) close(m_out);
        m_out = -1;
    }
    void restart(const std::vector<std::string>& args) {
        kill();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.clear();
        }
        start(args);
    }
    void command(const std::string& line) {
        const std::string l = line + "\n";
        ASSERT_EQ(write(m_in, l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    int port() const { return m_port; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    int count(const std::string& line) {
        int n = 0;
        for (const std::string& l : lines()) n += l == line;
        return n;
    }
    bool waitFor(const std::string& prefix, int times = 1, std::chrono::milliseconds within = std::chrono::seconds(20)) {
        return waitUntil(
            [&] {
                int n = 0;
                for (const std::string& l : lines()) n += l.compare(0, prefix.size(), prefix) == 0;
                return n >= times;
            },
            within);
    }

private:
    void readLines() {
        std::string pending;
        char buf[4096];
        for (;;) {
            ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0) return;
            pending.append(buf, static_cast<std::size_t>(n));
            for (std::string::size_type at; (at = pending.find('\n')) != std::string::npos;) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.push_back(pending.substr(0, at));
                pending.erase(0, at + 1);
            }
        }
    }
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    int m_port = 0;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace srctest
