#pragma once
// Display texts of record codes, from the enumeration tables the library registers in
// TypeManager: the one home of each text.
#include <string>
#include <vector>

namespace zavodurez {

// The display text of an operation type (EOperationType); "" outside the table.
std::string operationTypeText(int operation);
// Names of the enumeration tables the library registers ("zavodurez::EOperationType", ...).
std::vector<std::string> enumTableNames();

}  // namespace zavodurez
