#pragma once
// Display texts of record codes, from the enumeration tables the library registers in
// TypeManager: the one home of each text.
#include <string>

namespace zavodurez {

// The display text of an operation type (EOperationType); "" outside the table.
std::string operationTypeText(int operation);

}  // namespace zavodurez
