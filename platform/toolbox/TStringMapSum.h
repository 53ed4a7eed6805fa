#pragma once
// Per-key values and their total: update() records the value of a key (replacing an
// earlier one), sum() totals the recorded values. The total is kept as values change, so
// sum() is O(1). Not thread-safe: the owner's lock guards it.
#include <map>
#include <string>

namespace utils {

template <class T>
class TStringMapSum {
public:
    void update(const std::string& key, const T& value) {
        auto ins = m_values.emplace(key, value);
        if (ins.second) {
            m_sum += value;
        } else {
            m_sum = m_sum - ins.first->second + value;
            ins.first->second = value;
        }
    }
    T sum() const { return m_sum; }
    // The value recorded for the key; T() when none.
    T get(const std::string& key) const {
        auto it = m_values.find(key);
        return it == m_values.end() ? T() : it->second;
    }
    size_t size() const { return m_values.size(); }
    void clear() {
        m_values.clear();
        m_sum = T();
    }

private:
    std::map<std::string, T> m_values;
    T m_sum = T();
};

}  // namespace utils
