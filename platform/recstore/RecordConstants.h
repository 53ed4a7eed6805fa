#pragma once
// Unset markers of the record library, named once here, and the key separator it uses.
#include <cfloat>
#include <climits>

#include "toolbox/StringUtil.h"

namespace zavodurez {

// A member that was never set holds its kind's marker (the default of every member unless
// its declaration gives another one).
const double INVALID_DOUBLE = DBL_MAX;
const int INVALID_INT = 0x7fffffff;
const long long INVALID_LONG = LLONG_MAX;

// Composite record keys join their parts with the toolbox's KEY_SPLITTER ("____").
using utils::KEY_SPLITTER;

// BSON element that names a record's class (its own type id, StructDes::m_nId).
const char* const BSON_TYPE_FIELD = "_typeId";

}  // namespace zavodurez
