#pragma once
// What the two futures clients share about their fronts: the flow directory each API object
// is made with, the rotation over a connection's front addresses, the texts of a drop's
// reasons, and the counted codes a client was asked for (kept over reconnections).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Pricewell/CTPConnInfo.h"

namespace utils {
class Configuration;
}

namespace mdquoter {
namespace futures {

// The directory under which flow directories and the lock file live, without [fuvss] userdata_dir.
extern const char* const kDefaultUserData;

enum class FlowState { READY, DIRECTORY_FAILED, LOCK_FAILED };

// Makes <userdata_dir>/<l1_data_cache_dir>/<broker>_<name>_<n>/ under the lock file that other
// processes share. `flow` is the absolute directory; on LOCK_FAILED `lockPath` and `reason`
// say why (nothing was made).
FlowState makeFlowDirectory(const utils::Configuration* config, const CTPConnInfo& connection, int n,
                            const std::string& logger, std::string& flow, std::string& lockPath, std::string& reason);

// The next of the connection's addresses, as "tcp://host:port"; empty without addresses.
std::string nextFrontAddress(const CTPConnInfo& connection, int& index);

// The text of a front's drop reason; `server` names the far side ("future server").
std::string dropReasonText(int reason, const std::string& server);

// The INFO lines of a login's answer.
void logLoginFailed(const std::string& logger, const CTPConnInfo& connection, int errorId, const char* errorMsg);
void logLoginSucceeded(const std::string& logger, const CTPConnInfo& connection);

inline const char* resultText(int r) { return r == 0 ? "success" : "failed"; }

// Codes with the number of their subscriptions and what came with the first (Extra).
template <class Extra>
class CodeCounts {
public:
    struct Entry {
        Extra extra;
        int count;
    };
    typedef std::map<std::string, Entry> Map;

    // One more subscription; true for a code that was not there. Its first Extra stays.
    bool add(const std::string& code, const Extra& extra, int& count) {
        auto it = m_codes.find(code);
        if (it == m_codes.end()) {
            m_codes.emplace(code, Entry{extra, 1});
            count = 1;
            return true;
        }
        count = ++it->second.count;
        return false;
    }
    // One subscription less; false for a code that is not there. At 0 the code is gone and
    // `left` holds its last entry.
    bool release(const std::string& code, Entry& left) {
        auto it = m_codes.find(code);
        if (it == m_codes.end()) return false;
        --it->second.count;
        left = it->second;
        if (it->second.count < 1) m_codes.erase(it);
        return true;
    }
    // The codes of `wanted` that are not there, each with as many counts as it stands in it.
    void addMissing(const std::vector<std::pair<std::string, Extra>>& wanted) {
        Map missing;
        for (const auto& w : wanted) {
            if (m_codes.count(w.first)) continue;
            auto it = missing.find(w.first);
            if (it == missing.end())
                missing.emplace(w.first, Entry{w.second, 1});
            else
                ++it->second.count;
        }
        m_codes.insert(missing.begin(), missing.end());
    }
    int count(const std::string& code) const {
        auto it = m_codes.find(code);
        return it == m_codes.end() ? 0 : it->second.count;
    }
    bool has(const std::string& code) const { return m_codes.count(code) > 0; }
    const Map& all() const { return m_codes; }
    void clear() { m_codes.clear(); }

private:
    Map m_codes;
};

}  // namespace futures
}  // namespace mdquoter
