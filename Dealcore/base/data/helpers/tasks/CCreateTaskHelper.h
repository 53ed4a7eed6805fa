#pragma once
// Compact log texts of task-creation requests. Static members only; no state, no lock, any thread.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CCreateTaskReq;

class DEALCORE_EXPORT CCreateTaskHelper {
public:
    // Compact text of a task-creation request; "[ ]" for none.
    static std::string getLogString(const boost::shared_ptr<CCreateTaskReq>& req);
};

}  // namespace zavodurez
