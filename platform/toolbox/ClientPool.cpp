/*
 * Runs a named set of clients and folds their statuses into one. A client's setStatus fires its
 * signal, which reaches the pool's onClientStatus; this looks at the other clients and signals
 * only when the combined status changes. The pool must be held by a shared_ptr before init or
 * addClient, because connecting the signal calls shared_from_this. Fill the pool before start,
 * which connects just the clients listed at that moment.
 */
#include "toolbox/ClientPool.h"

#include <iostream>

#include <boost/asio/post.hpp>
#include <boost/format.hpp>

#include "toolbox/IoServicePool.h"

namespace utils {

base_client::base_client() : m_io(io_service_pool::instance().get()) {}

base_client::~base_client() { io_service_pool::instance().complete(m_io); }

bool base_client::isConnected() const { return status() == CONNECTED; }

void base_client::setStatus(int status) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_status = status;
    }
    // Fired after the lock is released, because the pool's handler calls isConnected on this
    // client, which takes the same lock.
    m_statusSignal(status);
}

int base_client::status() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_status;
}

client_pool::client_pool(const std::string& name) : m_name(name) {}

client_pool::~client_pool() {
    std::vector<BaseClientPtr> clients;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        clients.swap(m_clients);
    }
    // The captured pointer keeps the client alive until close has run on its loop.
    for (const BaseClientPtr& c : clients) boost::asio::post(c->io(), [c] { c->close(); });
}

void client_pool::init(int n, const Factory& factory) {
    for (int i = 0; i < n; ++i) {
        const std::string name = (boost::format("%s-c-%d") % m_name % i).str();
        try {
            addClient(factory(name));
        } catch (const ClientFactoryError& e) {
            // The index is skipped, not reused: if index 1 of 3 fails, the pool holds c-0 and c-2.
            // Only ClientFactoryError is caught; another exception leaves init.
            std::cout << boost::format("failed to create client [%s], %s") % name % e.second << std::endl;
        }
    }
}

void client_pool::addClient(const BaseClientPtr& client) {
    if (!client) return;
    // Tracked: once the pool is gone the client's signal no longer reaches it.
    client->statusSignal().connect(
        ClientStatusSignal::slot_type(&client_pool::onClientStatus, this, boost::placeholders::_1)
            .track(shared_from_this()));
    std::lock_guard<std::mutex> lock(m_lock);
    m_clients.push_back(client);
}

void client_pool::start() {
    // Walks a copy of the list with the lock free, so a connect that reports its status at once
    // can enter onClientStatus.
    for (const BaseClientPtr& c : clients()) c->connect();
}

void client_pool::onClientStatus(int status) {
    // One connected client outweighs the report: if A reports DISCONNECTED while B is connected,
    // the pool stays CONNECTED and sends no signal.
    if (status != CONNECTED) {
        for (const BaseClientPtr& c : clients()) {
            if (c->isConnected()) {
                status = CONNECTED;
                break;
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    if (status == m_status) return;
    std::cout << boost::format("client pool [%s] status changed [%s(%d) -> %s(%d)]") % m_name %
                     statusName(m_status) % m_status % statusName(status) % status
              << std::endl;
    m_status = status;
    // The pool's lock is still held, so receivers must not call status() or clients() from here;
    // the mutex is not recursive.
    m_statusSignal(status);
}

std::string client_pool::statusName(int status) {
    switch (status) {
        case CONNECTED: return "CONNECTED";
        case DISCONNECTED: return "DISCONNECTED";
        case CONNECTING: return "CONNECTING";
        default: return std::string();
    }
}

int client_pool::status() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_status;
}

std::vector<BaseClientPtr> client_pool::clients() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_clients;
}

}  // namespace utils
