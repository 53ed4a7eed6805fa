#pragma once
// Request parameters as log text: JSON with every secret value ("pass", "password", at any
// depth, so inside "infos" entries as well) printed as "***".
#include <string>

#include "toolbox/Bson.h"

namespace pricewell {

bson::BSONObj maskSecrets(const bson::BSONObj& params);
std::string logText(const bson::BSONObj& params);

}  // namespace pricewell
