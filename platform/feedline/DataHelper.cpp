#include "feedline/DataHelper.h"

#include <algorithm>

#include "wirelay/RPCClient.h"

namespace se {

DataHelper::~DataHelper() { clearClient(); }

void DataHelper::addClient(const std::string& address, const net::RPCClientPtr& client) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_clients.count(address)) m_order.push_back(address);
    Entry& e = m_clients[address];
    if (e.client && e.client != client) e.client->close();
    e.client = client;
    e.status = STATUS_UNKNOWN;
    if (m_current.empty()) m_current = address;
}

net::RPCClientPtr DataHelper::getClient() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(m_current);
    return it == m_clients.end() ? net::RPCClientPtr() : it->second.client;
}

net::RPCClientPtr DataHelper::getClient(const std::string& address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    return it == m_clients.end() ? net::RPCClientPtr() : it->second.client;
}

void DataHelper::clearClient() {
    std::map<std::string, Entry> gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        gone.swap(m_clients);
        m_order.clear();
        m_current.clear();
    }
    for (auto& kv : gone)
        if (kv.second.client) kv.second.client->close();
}

void DataHelper::removeClient(const std::string& address) {
    net::RPCClientPtr gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_clients.find(address);
        if (it == m_clients.end()) return;
        gone = it->second.client;
        m_clients.erase(it);
        m_order.erase(std::find(m_order.begin(), m_order.end(), address));
        if (m_current == address) m_current = m_order.empty() ? std::string() : m_order.front();
    }
    if (gone) gone->close();
}

void DataHelper::addSeq(const std::string& address, long long id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    if (it != m_clients.end()) it->second.seq = id;
}

std::string DataHelper::getKey() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
}

void DataHelper::updateClientStatus(const std::string& address, int status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    if (it != m_clients.end()) it->second.status = status;
}

int DataHelper::clientStatus(const std::string& address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    return it == m_clients.end() ? STATUS_UNKNOWN : it->second.status;
}

void DataHelper::setServerTime(const std::string& address, int64_t time) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    if (it != m_clients.end()) it->second.serverTime = time;
}

int64_t DataHelper::serverTime(const std::string& address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clients.find(address);
    return it == m_clients.end() ? 0 : it->second.serverTime;
}

bool DataHelper::changeClient() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_order.size() < 2) return false;
    auto at = std::find(m_order.begin(), m_order.end(), m_current);
    std::size_t start = at == m_order.end() ? 0 : static_cast<std::size_t>(at - m_order.begin());
    for (std::size_t step = 1; step < m_order.size(); ++step) {
        const std::string& candidate = m_order[(start + step) % m_order.size()];
        if (m_clients[candidate].status != STATUS_UNUSABLE) {
            m_current = candidate;
            return true;
        }
    }
    return false;
}

bool DataHelper::takeOver(const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto cur = m_clients.find(m_current);
    auto next = m_clients.find(address);
    if (next == m_clients.end() || next->second.status != STATUS_USABLE) return false;
    if (cur != m_clients.end() && cur->second.status != STATUS_UNUSABLE) return false;
    m_current = address;
    return true;
}

std::vector<std::string> DataHelper::addresses() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_order;
}

void DataHelper::registerCallback(const WatchFunc& func) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watch = func;
}

void DataHelper::startTimer() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bTimerStarted = true;
}

bool DataHelper::timerStarted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bTimerStarted;
}

}  // namespace se
