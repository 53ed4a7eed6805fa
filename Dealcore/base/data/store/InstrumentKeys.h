#pragma once
// What the store's maps keyed by instrument, (market, code), share: the order std::less gives
// the pairs, with one comparison of the markets per step instead of up to two, and looked up by
// the two texts as they stand (`InstrumentRef`) without copying them into a key; and a hash,
// for the maps read in no order.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace zavodurez {

typedef std::pair<const std::string&, const std::string&> InstrumentRef;  // (market, code)

struct InstrumentOrder {
    typedef void is_transparent;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const int markets = a.first.compare(b.first);
        return markets != 0 ? markets < 0 : a.second < b.second;
    }
};

struct InstrumentHash {
    size_t operator()(const std::pair<std::string, std::string>& k) const {
        const size_t a = std::hash<std::string>()(k.first), b = std::hash<std::string>()(k.second);
        return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
};

}  // namespace zavodurez
