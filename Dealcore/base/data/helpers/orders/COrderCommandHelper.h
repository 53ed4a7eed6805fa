#pragma once
// Instruction helpers (type 535): the account an instruction trades for and whether its
// status is final. Static members only; no state, no lock, any thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountInfo;
class COrderCommand;

class DEALCORE_EXPORT COrderCommandHelper {
public:
    // The first order parameter's account; else the first non-empty account key of the hedge
    // parameters (first rule's sides, then the second rule's); else empty.
    static boost::shared_ptr<CAccountInfo> getDefaultAccount(const boost::shared_ptr<COrderCommand>& command);
    // Status 1 and every status from 4 on are final.
    static bool isEnd(int status);
    // "[ label value, ... ]" of the instruction's fields and parameters; "[ ]" for none.
    static std::string getLogString(const boost::shared_ptr<COrderCommand>& command);
};

}  // namespace zavodurez
