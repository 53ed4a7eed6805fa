#include "mdapi/front/FrontServer.h"

#include <cstring>
#include <deque>

#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "mdapi/DepthText.h"
#include "mdapi/FrontWire.h"

namespace mdapi {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {
const char* const kLoopback = "127.0.0.1";
const char* const kRefusedText = "invalid login";
// Error id of a subscription before a login.
const int kNotLoggedIn = 4;
const char* const kNotLoggedInText = "not logged in";
}  // namespace

struct FrontServer::Session {
    explicit Session(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    asio::streambuf in;
    std::deque<std::string> out;
    bool loggedIn = false;
    std::set<std::string> codes;
};

FrontServer::FrontServer(const Options& options, const EventFunc& events)
    : m_options(options), m_events(events), m_acceptor(m_io) {}

FrontServer::~FrontServer() { stop(); }

bool FrontServer::start() {
    boost::system::error_code ec;
    tcp::endpoint at(asio::ip::make_address(kLoopback), m_options.port);
    m_acceptor.open(at.protocol(), ec);
    if (!ec) m_acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) m_acceptor.bind(at, ec);
    if (!ec) m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return false;
    m_nPort = m_acceptor.local_endpoint().port();
    m_work.reset(new asio::executor_work_guard<asio::io_context::executor_type>(m_io.get_executor()));
    accept();
    m_thread = std::thread([this] { m_io.run(); });
    return true;
}

void FrontServer::stop() {
    if (!m_thread.joinable()) return;
    asio::post(m_io, [this] {
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        for (auto s : std::set<std::shared_ptr<Session>>(m_sessions)) close(s);
        m_work.reset();
    });
    m_thread.join();
}

void FrontServer::tell(const std::string& event) {
    if (m_events) m_events(event);
}

void FrontServer::accept() {
    auto s = std::make_shared<Session>(m_io);
    m_acceptor.async_accept(s->socket, [this, s](const boost::system::error_code& ec) {
        if (ec) return;
        m_sessions.insert(s);
        read(s);
        accept();
    });
}

void FrontServer::read(const std::shared_ptr<Session>& s) {
    asio::async_read_until(s->socket, s->in, '\n', [this, s](const boost::system::error_code& ec, std::size_t n) {
        if (ec) return close(s);
        std::string text(asio::buffers_begin(s->in.data()), asio::buffers_begin(s->in.data()) + n);
        s->in.consume(n);
        handle(s, wire::words(text));
        read(s);
    });
}

void FrontServer::handle(const std::shared_ptr<Session>& s, const std::vector<std::string>& w) {
    const std::string& kind = w[0];
    if (kind == wire::LOGIN && w.size() == 5) {
        const bool ok = m_options.user.empty() ||
                        (w[1] == m_options.broker && w[2] == m_options.user && w[3] == m_options.password);
        s->loggedIn = ok;
        tell("login " + w[1] + " " + w[2] + (ok ? " ok" : " refused"));
        write(s, ok ? wire::line({wire::LOGIN_OK, m_options.tradingDay, w[1], w[2], w[4]})
                    : wire::line({wire::LOGIN_ERR, std::to_string(wire::kLoginRefused), kRefusedText, w[4]}));
    } else if (kind == wire::SUB && w.size() == 2) {
        if (!s->loggedIn)
            return write(s, wire::line({wire::SUB_ERR, w[1], std::to_string(kNotLoggedIn), kNotLoggedInText}));
        std::string last;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (s->codes.insert(w[1]).second) ++m_wanted[w[1]];
            auto it = m_last.find(w[1]);
            if (it != m_last.end()) last = it->second;
        }
        tell("subscribe " + w[1]);
        write(s, wire::line({wire::SUB_OK, w[1]}));
        write(s, last);
    } else if (kind == wire::UNSUB && w.size() == 2) {
        forget(s, w[1]);
        tell("unsubscribe " + w[1]);
        write(s, wire::line({wire::UNSUB_OK, w[1]}));
    }
}

void FrontServer::forget(const std::shared_ptr<Session>& s, const std::string& code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (s->codes.erase(code) && --m_wanted[code] == 0) m_wanted.erase(code);
}

bool FrontServer::wanted(const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wanted.count(code) > 0;
}

void FrontServer::remember(const CThostFtdcDepthMarketDataField& record) {
    const std::string code(record.InstrumentID, strnlen(record.InstrumentID, sizeof record.InstrumentID));
    const std::string line = wire::line({wire::DEPTH, depthToText(record)});
    if (line.empty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_last[code] = line;
}

void FrontServer::send(const CThostFtdcDepthMarketDataField& record) {
    const std::string code(record.InstrumentID, strnlen(record.InstrumentID, sizeof record.InstrumentID));
    const std::string line = wire::line({wire::DEPTH, depthToText(record)});
    if (line.empty()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last[code] = line;
    }
    asio::post(m_io, [this, code, line] {
        for (const auto& s : m_sessions)
            if (s->loggedIn && s->codes.count(code)) write(s, line);
    });
}

void FrontServer::dropAll() {
    asio::post(m_io, [this] {
        for (auto s : std::set<std::shared_ptr<Session>>(m_sessions)) close(s);
    });
}

void FrontServer::write(const std::shared_ptr<Session>& s, const std::string& line) {
    if (line.empty()) return;
    s->out.push_back(line);
    if (s->out.size() == 1) writeNext(s);
}

void FrontServer::writeNext(const std::shared_ptr<Session>& s) {
    if (s->out.empty() || !s->socket.is_open()) return;
    asio::async_write(s->socket, asio::buffer(s->out.front()), [this, s](const boost::system::error_code& ec, std::size_t) {
        if (ec) return close(s);
        s->out.pop_front();
        writeNext(s);
    });
}

void FrontServer::close(const std::shared_ptr<Session>& s) {
    if (!m_sessions.erase(s)) return;
    for (const std::string& code : std::set<std::string>(s->codes)) forget(s, code);
    boost::system::error_code ignored;
    s->socket.shutdown(tcp::socket::shutdown_both, ignored);
    s->socket.close(ignored);
    s->out.clear();
    tell("closed");
}

}  // namespace mdapi
