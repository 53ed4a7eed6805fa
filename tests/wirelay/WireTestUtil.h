#pragma once
// Helpers of the networking tests: an I/O service run by a few threads and a collector of
// result-handler calls (the polling wait is the shared one of tests/support).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "support/Wait.h"
#include "wirelay/NetPackage.h"
#include "wirelay/WireDefs.h"

namespace wiretest {

class IoThreads {
public:
    explicit IoThreads(int n = 2) : m_work(m_io.get_executor()) {
        for (int i = 0; i < n; ++i) m_threads.emplace_back([this]() { m_io.run(); });
    }
    ~IoThreads() { stop(); }
    void stop() {
        m_work.reset();
        m_io.stop();
        for (auto& t : m_threads)
            if (t.joinable()) t.join();
        m_threads.clear();
    }
    boost::asio::io_context& io() { return m_io; }

private:
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    std::vector<std::thread> m_threads;
};

struct Call {
    bson::BSONObj result;
    bson::BSONObj error;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();  // when it came
    bool ok() const { return net::isEmptyDoc(error); }
};

// Records every call of the handler it gives out; any thread. The handlers share the
// record, so a call arriving after the collector is gone is harmless.
class Collector {
public:
    Collector() : m_s(std::make_shared<State>()) {}

    net::RPCResultFunc handler() const {
        auto s = m_s;
        return [s](const bson::BSONObj& r, const bson::BSONObj& e, int) { s->add(Call{r.getOwned(), e.getOwned()}); };
    }
    void add(const Call& c) const { m_s->add(c); }
    // True once at least n calls have arrived within the time.
    bool waitFor(std::size_t n, int seconds = 10) const {
        std::unique_lock<std::mutex> lock(m_s->mutex);
        return m_s->cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_s->calls.size() >= n; });
    }
    std::vector<Call> calls() const {
        std::lock_guard<std::mutex> lock(m_s->mutex);
        return m_s->calls;
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> lock(m_s->mutex);
        return m_s->calls.size();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<Call> calls;
        void add(const Call& c) {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(c);
            cv.notify_all();
        }
    };
    std::shared_ptr<State> m_s;
};

using testsupport::waitUntil;

inline int errorId(const bson::BSONObj& err) { return err["error_id"].numberInt(); }

// A valid request frame of exactly `bytes` bytes (from about 60 up): `name` with a padding
// text. Written byte by byte, since the BSON library refuses to build the largest ones.
inline std::string paddedFrame(std::size_t bytes, const std::string& name = "echo") {
    auto i32 = [](std::string& s, std::int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto key = [](std::string& s, char type, const char* k) {
        s.push_back(type);
        s.append(k, std::strlen(k) + 1);
    };
    auto str = [&](std::string& s, const char* k, const std::string& v) {
        key(s, 0x02, k);
        i32(s, static_cast<std::int32_t>(v.size() + 1));
        s.append(v.c_str(), v.size() + 1);
    };
    std::string head;
    key(head, 0x12, "seq");
    const std::int64_t seq = 1;
    head.append(reinterpret_cast<const char*>(&seq), 8);
    key(head, 0x10, "kind");
    i32(head, net::PACKAGE_REQUEST);
    str(head, "name", name);
    key(head, 0x10, "mode");
    i32(head, 0);
    key(head, 0x03, "body");
    // frame: 4 + head + body + 1; body: 4 + (1 + 4 + 4 + pad + 1) + 1
    const std::size_t fixed = 4 + head.size() + 1 + 4 + 1 + 4 + 4 + 1 + 1;
    std::string body;
    str(body, "pad", std::string(bytes - fixed, 'p'));
    std::string frame;
    i32(frame, static_cast<std::int32_t>(bytes));
    frame += head;
    i32(frame, static_cast<std::int32_t>(body.size() + 5));
    frame += body;
    frame.push_back('\0');
    frame.push_back('\0');
    return frame;
}

}  // namespace wiretest
