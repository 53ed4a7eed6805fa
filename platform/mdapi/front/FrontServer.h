#pragma once
// The simulated market-data front: accepts connections of the loopback API on 127.0.0.1,
// answers logins (checked when credentials are set), subscriptions and unsubscriptions, and
// sends each depth record handed to it to the logged-in sessions that subscribe its
// instrument. It can drop every session at once. What its sessions do is told to an event
// function ("login broker user ok|refused", "subscribe code", "unsubscribe code", "closed").
// The sessions run on one I/O thread of its own, joined by stop(); send, dropAll, stop and
// wanted may be called from any thread.
// It keeps the last record sent of each instrument and sends it to a session that subscribes
// the instrument, so a client that comes late (or again) starts from the last prices.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "mdapi/MdApi.h"

namespace mdapi {

class FrontServer {
public:
    struct Options {
        unsigned short port = 0;
        // Empty user: every login is accepted.
        std::string broker, user, password;
        std::string tradingDay;  // YYYYMMDD given with a login
    };
    typedef std::function<void(const std::string&)> EventFunc;

    FrontServer(const Options& options, const EventFunc& events);
    ~FrontServer();
    // Listens and starts the I/O thread; false when the port cannot be bound.
    bool start();
    void stop();
    unsigned short port() const { return m_nPort; }

    void send(const CThostFtdcDepthMarketDataField& record);
    // Takes the record as the last one of its instrument without sending it (a replay position
    // taken up again).
    void remember(const CThostFtdcDepthMarketDataField& record);
    void dropAll();
    // Whether a logged-in session subscribes the instrument.
    bool wanted(const std::string& code) const;

private:
    struct Session;
    void accept();
    void read(const std::shared_ptr<Session>& s);
    void handle(const std::shared_ptr<Session>& s, const std::vector<std::string>& words);
    void write(const std::shared_ptr<Session>& s, const std::string& line);
    void writeNext(const std::shared_ptr<Session>& s);
    void close(const std::shared_ptr<Session>& s);
    // The session no longer subscribes the instrument (I/O thread).
    void forget(const std::shared_ptr<Session>& s, const std::string& code);
    void tell(const std::string& event);

    Options m_options;
    EventFunc m_events;
    boost::asio::io_context m_io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    boost::asio::ip::tcp::acceptor m_acceptor;
    unsigned short m_nPort = 0;
    std::thread m_thread;
    std::set<std::shared_ptr<Session>> m_sessions;  // I/O thread only
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_last;  // by instrument: its last record as a wire line
    std::map<std::string, int> m_wanted;        // by instrument: the sessions that subscribe it
};

}  // namespace mdapi
