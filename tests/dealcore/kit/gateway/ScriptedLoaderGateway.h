#pragma once
// A scripted broker side for the account loader: answers each record-type query from a per-type
// script (success with no records once the script of a type is used up), either at once on the
// calling thread or later when the test releases it. Records every query and how deeply queries
// were nested, so a test sees a loader that recurses into itself. Test thread only.
#include <deque>
#include <map>
#include <vector>

#include <boost/bind/bind.hpp>

#include "Dealcore/base/data/center/AccountDataInitializer.h"

namespace zavodurez {
namespace testkit {

class ScriptedLoaderGateway {
public:
    struct Answer {
        utils::YVError error;
        std::vector<IDataPtr> records;
        bson::BSONObj info;
    };

    explicit ScriptedLoaderGateway(bool synchronous) : m_synchronous(synchronous) {}

    void script(int type, const Answer& answer) { m_script[type].push_back(answer); }
    void scriptBusy(int type, int times) {
        for (int i = 0; i < times; ++i) script(type, Answer{utils::YVError(AccountDataInitializer::BUSY_ERROR), {}, {}});
    }

    AccountDataInitializer::QueryFunc queryFunc() {
        return boost::bind(&ScriptedLoaderGateway::query, this, boost::placeholders::_1, boost::placeholders::_2);
    }

    // Answers the oldest held query; false when none is held.
    bool release() {
        if (m_held.empty()) return false;
        Held h = m_held.front();
        m_held.pop_front();
        answer(h.type, h.callback);
        return true;
    }

    const std::vector<int>& queried() const { return m_queried; }
    int count(int type) const {
        int n = 0;
        for (int t : m_queried) n += t == type;
        return n;
    }
    int maxDepth() const { return m_maxDepth; }
    size_t held() const { return m_held.size(); }

private:
    struct Held {
        int type;
        AccountDataInitializer::QueryCallback callback;
    };

    void query(int type, AccountDataInitializer::QueryCallback callback) {
        m_queried.push_back(type);
        ++m_depth;
        if (m_depth > m_maxDepth) m_maxDepth = m_depth;
        if (m_synchronous)
            answer(type, callback);
        else
            m_held.push_back(Held{type, callback});
        --m_depth;
    }

    void answer(int type, const AccountDataInitializer::QueryCallback& callback) {
        Answer a;
        std::deque<Answer>& queue = m_script[type];
        if (!queue.empty()) {
            a = queue.front();
            queue.pop_front();
        }
        callback(a.error, a.records, a.info);
    }

    bool m_synchronous;
    std::map<int, std::deque<Answer> > m_script;
    std::deque<Held> m_held;
    std::vector<int> m_queried;
    int m_depth = 0;
    int m_maxDepth = 0;
};

}  // namespace testkit
}  // namespace zavodurez
