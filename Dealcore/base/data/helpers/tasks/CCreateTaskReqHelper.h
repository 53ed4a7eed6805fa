#pragma once
// Full log texts of task-creation requests. Static members only; no state, no lock, any thread.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CCreateTaskReq;

class DEALCORE_EXPORT CCreateTaskReqHelper {
public:
    // Full text of a task-creation request (tag and order parameters); "" for none.
    static std::string getLogString(const boost::shared_ptr<CCreateTaskReq>& req);
};

}  // namespace zavodurez
