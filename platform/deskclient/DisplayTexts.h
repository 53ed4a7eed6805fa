#pragma once
// The trading client's display texts of instruction and order codes.
#include <QString>

#include "recstore/records/COrderCommand.h"

namespace KQ {

QString commandStatusToString(const zavodurez::COrderCommandPtr& command);
QString commandToTypeString(const zavodurez::COrderCommandPtr& command);
QString zwStopLossTypeToString(int stopLossType);
QString operationToString(int operationType);
QString hedgeFlagToString(int hedgeFlag);
QString yvOrderTypeToString(int orderType);
QString yvPriceTypeToString(int priceType);
QString yvVolumeTypeToString(int volumeType);

}  // namespace KQ
