#pragma once
// The second interface's depth record made from the first's, field by field (the simulated
// front and its replay files speak the first's).
#include "mdapi/KingstarMdApi.h"

namespace mdapi {

KingstarAPI::CThostFtdcDepthMarketDataField widenDepth(const ::CThostFtdcDepthMarketDataField& record);

}  // namespace mdapi
