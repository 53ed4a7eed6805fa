#pragma once
// A data server that answers from canned replies: per market (and request kind) a queue of
// replies served in order, the last one repeating; a queued failure throws instead. Every
// request is recorded. For the start-up list loads of the record helpers.
#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "feedline/PackDiff.h"
#include "toolbox/Bson.h"

namespace zavodurez {
namespace testkit {

class CannedDataServer {
public:
    void reply(const std::string& market, const bson::BSONObj& reply) { m_replies[market].push_back({reply, false}); }
    void fail(const std::string& market) { m_replies[market].push_back({bson::BSONObj(), true}); }

    DataHelper::NetRequest function() {
        return [this](const bson::BSONObj& request) {
            m_requests.push_back(request.getOwned());
            auto it = m_replies.find(request.getStringField("market"));
            if (it == m_replies.end() || it->second.empty()) return bson::BSONObj();
            Canned next = it->second.front();
            if (it->second.size() > 1) it->second.pop_front();
            if (next.second) throw std::runtime_error("canned failure");
            return next.first;
        };
    }

    const std::vector<bson::BSONObj>& requests() const { return m_requests; }
    std::vector<std::string> askedMarkets() const {
        std::vector<std::string> out;
        for (const auto& r : m_requests) out.push_back(r.getStringField("market"));
        return out;
    }

    // {"C": [{"0": day}, ...]}; a day below 0 makes a row without "0".
    static bson::BSONObj calendar(const std::vector<int64_t>& days) {
        bson::BSONObjBuilder b;
        bson::BSONArrayBuilder rows(b.subarrayStart("C"));
        for (int64_t d : days) {
            bson::BSONObjBuilder row;
            if (d >= 0) row.append("0", static_cast<long long>(d));
            rows.append(row.obj());
        }
        rows.done();
        return b.obj();
    }
    static bson::BSONObj packedCalendar(const std::vector<int64_t>& days) { return se::packDocument(calendar(days)); }
    static bson::BSONObj list(const std::string& market, const std::vector<bson::BSONObj>& rows) {
        return se::packdiffDailyCompress(market, rows);
    }

private:
    typedef std::pair<bson::BSONObj, bool> Canned;
    std::map<std::string, std::deque<Canned> > m_replies;
    std::vector<bson::BSONObj> m_requests;
};

}  // namespace testkit
}  // namespace zavodurez
