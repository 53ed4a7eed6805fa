#pragma once
// The BSON library of the legacy driver, reached as bson:: throughout the system.
#include <mongo/bson/bson.h>
#include <mongo/db/json.h>

namespace bson = mongo;
