#pragma once
// The data server's request road as the trading service sees it: a request document in, the
// reply document out, synchronously on the caller's thread. How the reply is fetched (remote
// call, cache, canned replies in tests) is the supplier's business; an empty reply means
// "nothing to say".
#include <functional>
#include <string>

#include "toolbox/Bson.h"

namespace se {

using RequestFunction = std::function<bson::BSONObj(const bson::BSONObj&)>;
// Progress of a list load: (code, market, trading-day text).
using ProgressCallback = std::function<void(int, const std::string&, const std::string&)>;

}  // namespace se
