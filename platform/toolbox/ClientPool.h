#pragma once
// base_client: a client with a connection status, a status signal and an I/O loop of its own
// taken from the process's io_service_pool (given back when the client is destroyed).
// client_pool: a named set of clients with one combined status: CONNECTED while any client
// is, else the status a client reported last. Every change of it is written to standard
// output and signalled.
//
// Locks: a client's lock guards its status; the pool's lock guards its list and status and is
// held while the pool's status signal runs (its receivers only post). A pool must be owned by
// a boost::shared_ptr before addClient: a client's signal reaches the pool only while it lives.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

namespace utils {

enum ClientStatus { CONNECTED = 0, DISCONNECTED = 1, CONNECTING = 2 };

typedef boost::signals2::signal<void(int)> ClientStatusSignal;

class base_client {
public:
    base_client();
    virtual ~base_client();
    base_client(const base_client&) = delete;
    base_client& operator=(const base_client&) = delete;

    virtual void connect() = 0;
    virtual void close() = 0;
    // From the status alone; the socket is not looked at.
    virtual bool isConnected() const;

    // Stores the status and fires the signal with it, also when it is unchanged.
    void setStatus(int status);
    int status() const;
    ClientStatusSignal& statusSignal() { return m_statusSignal; }
    boost::asio::io_context& io() { return *m_io; }

private:
    ClientStatusSignal m_statusSignal;
    boost::shared_ptr<boost::asio::io_context> m_io;
    int m_status = DISCONNECTED;
    mutable std::mutex m_lock;
};
typedef boost::shared_ptr<base_client> BaseClientPtr;

// A factory may fail by throwing this: (number, text).
typedef std::pair<int, std::string> ClientFactoryError;

class client_pool : private boost::noncopyable, public boost::enable_shared_from_this<client_pool> {
public:
    typedef boost::function<BaseClientPtr(const std::string& name)> Factory;

    explicit client_pool(const std::string& name);
    // Posts close() to every client still in the list, on its own loop, and empties the list.
    virtual ~client_pool();

    // n clients named "<pool>-c-<i>"; an index whose factory fails gets none (a line says so).
    void init(int n, const Factory& factory);
    void addClient(const BaseClientPtr& client);
    void start();
    void onClientStatus(int status);

    // "CONNECTED", "DISCONNECTED", "CONNECTING"; "" for any other value.
    static std::string statusName(int status);
    int status() const;
    std::vector<BaseClientPtr> clients() const;
    const std::string& name() const { return m_name; }
    ClientStatusSignal& statusSignal() { return m_statusSignal; }

private:
    ClientStatusSignal m_statusSignal;
    std::vector<BaseClientPtr> m_clients;
    std::string m_name;
    mutable std::mutex m_lock;
    int m_status = DISCONNECTED;
};
typedef boost::shared_ptr<client_pool> ClientPoolPtr;

}  // namespace utils
