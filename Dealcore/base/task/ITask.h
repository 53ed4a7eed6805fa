#pragma once
// ITask: what the host and the system hand operations to. Any thread.
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/records/CTaskOpRecord.h"

namespace zavodurez {

class DEALCORE_EXPORT ITask {
public:
    virtual ~ITask() {}
    virtual void dispatch(boost::shared_ptr<CTaskOpRecord> op) = 0;
};

}  // namespace zavodurez
