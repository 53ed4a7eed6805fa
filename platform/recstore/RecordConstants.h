#pragma once
// Unset markers and the key separator of the record library, named once here.
#include <cfloat>
#include <climits>

namespace zavodurez {

// A member that was never set holds its kind's marker (the default of every member unless
// its declaration gives another one).
const double INVALID_DOUBLE = DBL_MAX;
const int INVALID_INT = 0x7fffffff;
const long long INVALID_LONG = LLONG_MAX;

// Composite record keys join their parts with this text.
const char* const RECORD_KEY_SEPARATOR = "____";

// BSON element that names a record's class (its own type id, StructDes::m_nId).
const char* const BSON_TYPE_FIELD = "_typeId";

}  // namespace zavodurez
