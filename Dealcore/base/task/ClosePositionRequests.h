#pragma once
// What the task statistics hand the client library to close positions: a batch of requests
// (one per opening deal), an int (always -1 from this system) and a result callback. The
// receiver places the closing orders and calls the callback once with one YVError per
// request, in request order, and a result document. A field of the document named by a
// request's record key (CClosePositionRequest::getKey) reports that request as failed, also
// when its error says success. The callback may be called from any thread, at any time.
#include <vector>

#include <boost/function.hpp>
#include <boost/signals2/signal.hpp>

#include "recstore/records/CClosePositionRequest.h"
#include "toolbox/Bson.h"
#include "toolbox/YVError.h"

namespace zavodurez {

typedef std::vector<CClosePositionRequestPtr> ClosePositionRequests;
typedef boost::function<void(std::vector<utils::YVError>, bson::BSONObj)> ClosePositionResultCallback;
typedef boost::signals2::signal<void(ClosePositionRequests, int, ClosePositionResultCallback)> ClosePositionSignal;

}  // namespace zavodurez
