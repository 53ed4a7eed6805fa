#pragma once
// Named traffic counters: number of calls and sum of the amounts given. One mutex guards
// the table; any thread may call.
#include <map>
#include <mutex>
#include <string>

namespace net {

class CTrafficWatch {
public:
    // Adds one call and `amount` (normally a size in bytes) to the counter `name`.
    void watch(const std::string& name, long long amount);

    long long calls(const std::string& name) const;
    long long total(const std::string& name) const;
    void reset();

private:
    struct Counter {
        long long calls = 0;
        long long total = 0;
    };
    mutable std::mutex m_mutex;
    std::map<std::string, Counter> m_counters;
};

}  // namespace net
