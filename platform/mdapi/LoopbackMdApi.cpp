// The API object of this build: a client of the simulated front over TCP. It connects to the
// registered front, reconnects by itself after a drop (a second between tries), turns the
// front's lines into callbacks on its own thread and queues what it sends in order.
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "mdapi/DepthText.h"
#include "mdapi/FrontWire.h"
#include "mdapi/MdApi.h"
#include "toolbox/DecimalText.h"

namespace mdapi {

namespace {
namespace asio = boost::asio;
using asio::ip::tcp;

const char* const kTcpPrefix = "tcp://";
const int kReconnectMs = 1000;
// An answer line the client cannot read.
const int kErrorBadAnswer = -1;

class LoopbackMdApi : public CThostFtdcMdApi {
public:
    LoopbackMdApi() : m_work(asio::make_work_guard(m_io)), m_socket(m_io), m_retry(m_io) {}

    void Release() override {
        m_work.reset();
        m_io.stop();
        if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
            // Released from its own callback: the thread cannot be joined, so the object stays.
            m_thread.detach();
            return;
        }
        if (m_thread.joinable()) m_thread.join();
        close();
        delete this;
    }
    void Init() override {
        if (m_thread.joinable()) return;
        asio::post(m_io, [this] { connect(); });
        m_thread = std::thread([this] { m_io.run(); });
    }
    int Join() override {
        if (m_thread.joinable()) m_thread.join();
        return 0;
    }
    const char* GetTradingDay() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tradingDay;
    }
    void RegisterFront(const char* address) override {
        std::string a = address ? address : "";
        if (a.compare(0, std::strlen(kTcpPrefix), kTcpPrefix) == 0) a = a.substr(std::strlen(kTcpPrefix));
        const std::string::size_type colon = a.rfind(':');
        std::lock_guard<std::mutex> lock(m_mutex);
        m_host = a.substr(0, colon);
        m_port = colon == std::string::npos ? std::string() : a.substr(colon + 1);
    }
    void RegisterSpi(CThostFtdcMdSpi* spi) override { m_spi.store(spi); }
    int SubscribeMarketData(char* codes[], int count) override { return sendCodes(wire::SUB, codes, count); }
    int UnSubscribeMarketData(char* codes[], int count) override { return sendCodes(wire::UNSUB, codes, count); }
    int ReqUserLogin(MdUserLoginRequest* r, int requestId) override {
        if (!r) return -1;
        return send(wire::line({wire::LOGIN, fieldText(r->BrokerID), fieldText(r->UserID), fieldText(r->Password),
                                std::to_string(requestId)}));
    }
    int ReqUserLogout(MdUserLoginRequest*, int) override { return 0; }

private:
    ~LoopbackMdApi() override = default;

    template <std::size_t N>
    static std::string fieldText(const char (&f)[N]) {
        return std::string(f, strnlen(f, N));
    }

    int sendCodes(const char* kind, char* codes[], int count) {
        if (!codes || count < 0) return -1;
        for (int i = 0; i < count; ++i)
            if (!codes[i] || send(wire::line({kind, codes[i]})) != 0) return -1;
        return 0;
    }
    int send(const std::string& text) {
        if (text.empty() || !m_connected.load()) return -1;
        asio::post(m_io, [this, text] {
            m_out.push_back(text);
            if (m_out.size() == 1) writeNext();
        });
        return 0;
    }
    void writeNext() {
        if (m_out.empty() || !m_socket.is_open()) return;
        asio::async_write(m_socket, asio::buffer(m_out.front()), [this](const boost::system::error_code& ec, std::size_t) {
            if (ec) return lost(kReasonWriteFailed);
            m_out.pop_front();
            writeNext();
        });
    }

    void connect() {
        std::string host, port;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            host = m_host;
            port = m_port;
        }
        boost::system::error_code ec;
        tcp::resolver resolver(m_io);
        auto endpoints = resolver.resolve(host, port, ec);
        if (ec) return retry();
        asio::async_connect(m_socket, endpoints, [this](const boost::system::error_code& e, const tcp::endpoint&) {
            if (e) {
                m_socket.close();
                return retry();
            }
            m_connected.store(true);
            if (CThostFtdcMdSpi* spi = m_spi.load()) spi->OnFrontConnected();
            read();
        });
    }
    void retry() {
        m_retry.expires_after(std::chrono::milliseconds(kReconnectMs));
        m_retry.async_wait([this](const boost::system::error_code& ec) {
            if (!ec) connect();
        });
    }
    void close() {
        boost::system::error_code ignored;
        m_retry.cancel();
        m_socket.close(ignored);
        m_connected.store(false);
    }
    void lost(int reason) {
        if (!m_connected.exchange(false)) return;
        boost::system::error_code ignored;
        m_socket.close(ignored);
        m_out.clear();
        m_in.consume(m_in.size());
        if (CThostFtdcMdSpi* spi = m_spi.load()) spi->OnFrontDisconnected(reason);
        retry();
    }
    void read() {
        asio::async_read_until(m_socket, m_in, '\n', [this](const boost::system::error_code& ec, std::size_t n) {
            if (ec) return lost(kReasonReadFailed);
            std::string text(asio::buffers_begin(m_in.data()), asio::buffers_begin(m_in.data()) + n);
            m_in.consume(n);
            if (!dispatch(wire::words(text))) return lost(kReasonBadMessage);
            read();
        });
    }

    static int requestIdOf(const std::string& text) {
        int id = 0;
        return utils::parseDecimalInt(text, id) ? id : 0;
    }

    bool dispatch(const std::vector<std::string>& w) {
        CThostFtdcMdSpi* spi = m_spi.load();
        const std::string& kind = w[0];
        if (kind == wire::DEPTH && w.size() == 2) {
            CThostFtdcDepthMarketDataField d;
            std::string error;
            if (!depthFromText(w[1], d, error)) return false;
            if (spi) spi->OnRtnDepthMarketData(&d);
        } else if (kind == wire::LOGIN_OK && w.size() == 5) {
            MdUserLoginReply reply;
            std::memset(&reply, 0, sizeof reply);
            copyField(reply.TradingDay, w[1]);
            copyField(reply.BrokerID, w[2]);
            copyField(reply.UserID, w[3]);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                copyField(m_tradingDay, w[1]);
            }
            CThostFtdcRspInfoField ok;
            std::memset(&ok, 0, sizeof ok);
            if (spi) spi->OnRspUserLogin(&reply, &ok, requestIdOf(w[4]), true);
        } else if (kind == wire::LOGIN_ERR && w.size() == 4) {
            CThostFtdcRspInfoField info = errorOf(w[1], w[2]);
            if (spi) spi->OnRspUserLogin(nullptr, &info, requestIdOf(w[3]), true);
        } else if ((kind == wire::SUB_OK || kind == wire::UNSUB_OK) && w.size() == 2) {
            CThostFtdcSpecificInstrumentField instrument;
            copyField(instrument.InstrumentID, w[1]);
            CThostFtdcRspInfoField ok;
            std::memset(&ok, 0, sizeof ok);
            if (!spi) return true;
            if (kind == wire::SUB_OK)
                spi->OnRspSubMarketData(&instrument, &ok, 0, true);
            else
                spi->OnRspUnSubMarketData(&instrument, &ok, 0, true);
        } else if (kind == wire::SUB_ERR && w.size() == 4) {
            CThostFtdcSpecificInstrumentField instrument;
            copyField(instrument.InstrumentID, w[1]);
            CThostFtdcRspInfoField info = errorOf(w[2], w[3]);
            if (spi) spi->OnRspSubMarketData(&instrument, &info, 0, true);
        } else {
            CThostFtdcRspInfoField info = errorOf(std::to_string(kErrorBadAnswer), "unreadable answer " + kind);
            if (spi) spi->OnRspError(&info, 0, true);
        }
        return true;
    }
    static CThostFtdcRspInfoField errorOf(const std::string& id, const std::string& text) {
        CThostFtdcRspInfoField info;
        std::memset(&info, 0, sizeof info);
        if (!utils::parseDecimalInt(id, info.ErrorID)) info.ErrorID = kErrorBadAnswer;
        copyField(info.ErrorMsg, text);
        return info;
    }

    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    tcp::socket m_socket;
    asio::steady_timer m_retry;
    asio::streambuf m_in;
    std::deque<std::string> m_out;
    std::thread m_thread;
    std::atomic<CThostFtdcMdSpi*> m_spi{nullptr};
    std::atomic<bool> m_connected{false};
    std::mutex m_mutex;  // front address, trading day
    std::string m_host, m_port;
    TMdDate m_tradingDay = {0};
};
}  // namespace

}  // namespace mdapi

CThostFtdcMdApi* CThostFtdcMdApi::CreateFtdcMdApi(const char*, bool, bool) { return new mdapi::LoopbackMdApi(); }
