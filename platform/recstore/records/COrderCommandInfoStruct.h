#pragma once
// COrderCommandInfoStruct: one entry of the instruction panel's list: the instruction and the
// table row that shows it. A plain struct (not a record), owned and used by the panel's thread.
#include "recstore/records/COrderCommand.h"

namespace zavodurez {

struct COrderCommandInfoStruct {
    // May be null.
    COrderCommandPtr cmd;
    // -1 for a new entry; the table widget keeps its row id here.
    int nRowId = -1;
};

}  // namespace zavodurez
