#pragma once
// Task helpers (type 541): running orders, dealt volume and the tag that prefixes a task's
// log lines. Static members only; no state, no lock: the caller owns the task record.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CTaskDetail;

class DEALCORE_EXPORT CTaskHelper {
public:
    // Orders without a completion time; empty entries do not count.
    static int runningOrder(const CTaskDetail& task);
    // Dealt volume over the task's orders; empty entries do not count.
    static int businessNum(const CTaskDetail& task);
    // "[cmd|<command>] [task|<group>-<task>]", or "[cmd|?] [task|?-?]" without task or tag.
    static std::string logTag(const boost::shared_ptr<CTaskDetail>& task);
};

}  // namespace zavodurez
