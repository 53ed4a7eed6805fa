#pragma once
// The order std::less gives (market, code) pairs, for the store's maps keyed by instrument:
// one comparison of the markets per step instead of up to two, and a look-up by the two texts
// as they stand (`InstrumentRef`), without copying them into a key.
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

}  // namespace zavodurez
