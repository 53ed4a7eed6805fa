#pragma once
// SubTable<Key, Value>: subscribers by key, each key's list in the order of subscription.
// The recursive mutex is held only while a list is changed or copied, never during a
// callback, so a callback may publish, subscribe or release any handle. A handle made during
// a publish is not called for the value being published; a callback already running is not
// waited for. Any thread. Key needs operator<; publish also takes any look-up type ordered
// against Key.
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace utils {

template <class Key, class Value>
class SubTable : boost::noncopyable {
public:
    typedef boost::function<void(const Value&)> Callback;

    // One subscription.
    struct RequestInfo {
        int m_nActive = 1;  // 0 once ended
        Key m_key;
        Callback m_callback;
    };
    typedef boost::shared_ptr<RequestInfo> RequestInfoPtr;

    // The subscriber's handle: releasing its last copy ends the subscription. It does not keep
    // the table alive; after the table is gone releasing it does nothing.
    class SubRequest : boost::noncopyable {
    public:
        SubRequest(const boost::weak_ptr<SubTable>& table, const RequestInfoPtr& request)
            : m_table(table), m_request(request) {}
        ~SubRequest() {
            if (boost::shared_ptr<SubTable> table = m_table.lock()) table->unsubscribe(m_request->m_key, m_request);
        }
        const RequestInfoPtr& getRequest() const { return m_request; }

    private:
        boost::weak_ptr<SubTable> m_table;
        RequestInfoPtr m_request;
    };
    typedef boost::shared_ptr<SubRequest> SubRequestPtr;

    // The table must not be null.
    static SubRequestPtr subscribe(const boost::shared_ptr<SubTable>& table, const Key& key, const Callback& callback) {
        RequestInfoPtr info = table->getRequestInfo(key, callback);
        return boost::make_shared<SubRequest>(boost::weak_ptr<SubTable>(table), info);
    }

    // Calls the key's active subscribers on this thread, in subscription order. The key may
    // be any type ordered against Key (a look-up form that copies nothing).
    template <class LookupKey>
    void publish(const LookupKey& key, const Value& value) {
        // A key has a few subscribers as a rule: their copy needs no allocation.
        boost::container::small_vector<RequestInfoPtr, 4> copy;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            typename Map::const_iterator it = m_subscribers.find(key);
            if (it == m_subscribers.end()) return;
            copy.assign(it->second.begin(), it->second.end());
        }
        call(copy, value);
    }

    // The subscribers of `first`, then those of `second`, as two publishes would call them,
    // with both lists copied under one lock. A handle made during the callbacks of `first` is
    // not called for this value either.
    template <class First, class Second>
    void publish(const First& first, const Second& second, const Value& value) {
        boost::container::small_vector<RequestInfoPtr, 4> copy;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            typename Map::const_iterator it = m_subscribers.find(first);
            if (it != m_subscribers.end()) copy.assign(it->second.begin(), it->second.end());
            it = m_subscribers.find(second);
            if (it != m_subscribers.end()) copy.insert(copy.end(), it->second.begin(), it->second.end());
        }
        call(copy, value);
    }

    void unsubscribe(const Key& key, const RequestInfoPtr& request) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        typename Map::iterator it = m_subscribers.find(key);
        if (it == m_subscribers.end()) return;
        setActive(*request, 0);
        std::vector<RequestInfoPtr>& v = it->second;
        for (typename std::vector<RequestInfoPtr>::iterator p = v.begin(); p != v.end();) {
            if (*p == request)
                p = v.erase(p);
            else
                ++p;
        }
        if (v.empty()) m_subscribers.erase(it);
    }

    void clear() {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_subscribers.clear();
    }

    // Number of keys that have subscribers.
    size_t size() const {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_subscribers.size();
    }
    bool hasKey(const Key& key) const {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_subscribers.count(key) != 0;
    }

protected:
    RequestInfoPtr getRequestInfo(const Key& key, const Callback& callback) {
        RequestInfoPtr info = boost::make_shared<RequestInfo>();
        info->m_key = key;
        info->m_callback = callback;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_subscribers[key].push_back(info);
        return info;
    }

private:
    typedef std::map<Key, std::vector<RequestInfoPtr>, std::less<> > Map;

    template <class Copy>
    static void call(const Copy& copy, const Value& value) {
        for (size_t i = 0; i < copy.size(); ++i) {
            const RequestInfoPtr& r = copy[i];
            // The flag may be cleared by another thread while we walk the copy.
            if (r && r->m_callback && activeOf(*r)) r->m_callback(value);
        }
    }

    static int activeOf(const RequestInfo& r) { return __atomic_load_n(&r.m_nActive, __ATOMIC_ACQUIRE); }
    static void setActive(RequestInfo& r, int v) { __atomic_store_n(&r.m_nActive, v, __ATOMIC_RELEASE); }

    mutable std::recursive_mutex m_mutex;
    Map m_subscribers;
};

}  // namespace utils
