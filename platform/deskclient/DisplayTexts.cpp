#include "deskclient/DisplayTexts.h"

#include <map>

#include "recstore/EnumTexts.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/TypeManager.h"

namespace KQ {

using namespace zavodurez;

namespace {

QString lookup(const std::map<int, const char*>& table, int value) {
    auto it = table.find(value);
    return it == table.end() ? QString() : QString::fromUtf8(it->second);
}

}  // namespace

QString commandStatusToString(const COrderCommandPtr& command) {
    static const std::map<int, const char*> texts = {
        {COMMAND_PENDING, "待确认"}, {COMMAND_WAITING, "待处理"}, {COMMAND_REJECTED, "驳回"},
        {COMMAND_RUNNING, "执行中"}, {COMMAND_IN_FLOW, "流转中"}, {COMMAND_COMPLETED, "完成"},
        {COMMAND_CANCELED, "已撤销"}, {COMMAND_ENDED, "已结束"}, {COMMAND_RISK_REJECTED, "风控"},
    };
    return command ? lookup(texts, command->m_eStatus) : QString();
}

QString commandToTypeString(const COrderCommandPtr& command) {
    static const std::map<int, const char*> texts = {
        {TRADER_TYPE_STOCK, "普通指令"}, {TRADER_TYPE_FUTURE, "期货指令"}, {TRADER_TYPE_BASKET, "篮子指令"},
        {TRADER_TYPE_CREDIT, "信用指令"}, {TRADER_TYPE_128, "期权指令"}, {TRADER_TYPE_256, "港股通指令"},
    };
    if (!command) return QString();
    if (command->m_eTradeType == TRADER_TYPE_FUTURE && command->m_eZwHedgeType != ZW_HEDGE_NONE)
        return QString::fromUtf8("期货对冲指令");
    return lookup(texts, command->m_eTradeType);
}

QString zwStopLossTypeToString(int stopLossType) {
    if (stopLossType == STOP_LOSS_NONE || stopLossType == INVALID_INT) return QString::fromUtf8("无");
    if (stopLossType >= STOP_LOSS_SYSTEM_FIRST && stopLossType <= STOP_LOSS_SYSTEM_LAST)
        return QString::fromUtf8("系统止损");
    return QString::fromUtf8("用户止损");
}

QString operationToString(int operationType) { return QString::fromStdString(operationTypeText(operationType)); }

QString hedgeFlagToString(int hedgeFlag) {
    return QString::fromStdString(
        TypeManager::instance()->getEnumItemName("zavodurez::EHedge_Flag_Type", hedgeFlag, 0));
}

QString yvOrderTypeToString(int orderType) {
    static const std::map<int, const char*> texts = {
        {ORDER_TYPE_ORDINARY, "普通交易"}, {ORDER_TYPE_ALGORITHM, "算法交易"},
        {ORDER_TYPE_TIME_SLICED, "时间分片"}, {ORDER_TYPE_ALGORITHM_3, "智能算法"},
    };
    return lookup(texts, orderType);
}

QString yvPriceTypeToString(int priceType) {
    static const std::map<int, const char*> texts = {
        {PRICE_TYPE_NONE, "不处理"}, {PRICE_TYPE_ASK5, "卖5价"}, {PRICE_TYPE_ASK4, "卖4价"},
        {PRICE_TYPE_ASK3, "卖3价"}, {PRICE_TYPE_ASK2, "卖2价"}, {PRICE_TYPE_ASK1, "卖1价"},
        {PRICE_TYPE_LATEST, "最新价"}, {PRICE_TYPE_BID1, "买1价"}, {PRICE_TYPE_BID2, "买2价"},
        {PRICE_TYPE_BID3, "买3价"}, {PRICE_TYPE_BID4, "买4价"}, {PRICE_TYPE_BID5, "买5价"},
        {PRICE_TYPE_FIX, "指定价"}, {PRICE_TYPE_LIMIT, "涨跌停价"}, {PRICE_TYPE_OWN_BEST, "本方最优"},
        {PRICE_TYPE_OPPOSITE_BEST, "对方最优"},
    };
    return lookup(texts, priceType);
}

QString yvVolumeTypeToString(int volumeType) {
    static const std::map<int, const char*> texts = {
        {VOLUME_TYPE_ASK1_5, "卖1-5档量"}, {VOLUME_TYPE_ASK1_4, "卖1-4档量"}, {VOLUME_TYPE_ASK1_3, "卖1-3档量"},
        {VOLUME_TYPE_ASK1_2, "卖1-2档量"}, {VOLUME_TYPE_ASK1, "卖1档量"}, {VOLUME_TYPE_BID1, "买1档量"},
        {VOLUME_TYPE_BID1_2, "买1-2档量"}, {VOLUME_TYPE_BID1_3, "买1-3档量"}, {VOLUME_TYPE_BID1_4, "买1-4档量"},
        {VOLUME_TYPE_BID1_5, "买1-5档量"}, {VOLUME_TYPE_TARGET, "目标量"}, {VOLUME_TYPE_REMAIN, "剩余量"},
        {VOLUME_TYPE_ACCOUNT, "账户可用"},
    };
    return lookup(texts, volumeType);
}

}  // namespace KQ
