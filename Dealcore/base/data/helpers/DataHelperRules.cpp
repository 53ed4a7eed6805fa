// Operation, status, range and unit rules, broker-kind rules and the terminal-information
// helpers of DataHelper. No state; any thread.
#include <cmath>
#include <limits>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/EnumTexts.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/COrderUserParam.h"
#include "recstore/records/CValueRange.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

// Where a range without a bound on a side ends.
const double RANGE_OPEN_END = std::numeric_limits<double>::max();

struct OperationRule {
    bool open, buy, isLong;
};

// Indexed by EOperationType; the display texts live with the record library's enumeration.
const OperationRule OPERATION_RULES[] = {
    {true, true, true},    {false, false, true},  {false, false, true},  {true, false, false},  {false, true, false},
    {false, true, false},  {false, false, true},  {false, false, true},  {false, true, false},  {false, true, false},
    {false, false, true},  {false, false, true},  {false, true, false},  {false, true, false},  {false, false, true},
    {false, false, false}, {false, false, false}, {false, false, false}, {true, true, false},   {false, false, false},
    {true, true, false},   {false, false, false}, {false, true, false},  {false, false, false}, {false, false, false},
    {false, false, false}, {false, true, false},  {false, false, false}, {false, true, false},  {false, false, false},
    {false, false, false}, {false, false, false}, {true, true, false},   {false, false, false}, {false, false, false},
    {false, true, false},  {false, false, false}, {false, true, false},  {false, true, false},  {false, false, false},
    {false, false, false}, {false, false, false}, {false, false, false}, {false, false, false}, {false, false, false},
    {false, false, false}, {false, false, false}, {false, false, false}, {true, true, false},   {false, false, false},
};
const int OPERATION_COUNT = sizeof(OPERATION_RULES) / sizeof(OPERATION_RULES[0]);

// The rule of the operation type, or none outside the table.
const OperationRule* operationRule(int operation) {
    return operation >= 0 && operation < OPERATION_COUNT ? &OPERATION_RULES[operation] : nullptr;
}

bool isListedUnder(const char* key, int platformId) { return ConfigCollector::instance()->isSomePt(key, platformId); }

}  // namespace

// ---- operation, status, range and unit rules ----

bool DataHelper::isOpen(const EOperationType& operation) {
    const OperationRule* rule = operationRule(operation);
    return rule && rule->open;
}

bool DataHelper::isBuy(EOperationType operation) {
    const OperationRule* rule = operationRule(operation);
    return rule && rule->buy;
}

bool DataHelper::isLong(EOperationType operation) {
    const OperationRule* rule = operationRule(operation);
    return rule && rule->isLong;
}

std::string operationValueToString(int operation) { return operationTypeText(operation); }

bool DataHelper::isCommandCompleted(EOrderCommandStatus status) {
    return status == COMMAND_REJECTED || status == COMMAND_COMPLETED || status == COMMAND_CANCELED ||
           status == COMMAND_RISK_REJECTED;
}

bool isLoginStatusReady(EBROKER_LOGIN_STATUS status) {
    return status == LOGIN_STATUS_OK || status == LOGIN_STATUS_CLOSED_MARKET;
}

std::string loginStatusToString(int status) {
    switch (status) {
        case LOGIN_STATUS_NONE: return "尚未登录";
        case LOGIN_STATUS_OK: return "登录成功";
        case LOGIN_STATUS_PREPARING: return "准备登录";
        case LOGIN_STATUS_LOGGING: return "登录中";
        case LOGIN_STATUS_FAILED: return "登录失败";
        case LOGIN_STATUS_INITIALIZING: return "初始化中";
        case LOGIN_STATUS_CLOSED_MARKET: return "休市中";
        default: return "";
    }
}

std::string DataHelper::getLoginMsg(int code) {
    switch (code) {
        case 5: return "版本过低";
        case 6: return "没有准备好服务";
        case 7: return "版本被禁用";
        case 8: return "密码错误";
        case 9: return "用户未启用";
        case 10: return "用户登录mac地址非法";
        case 11: return "同一用户同时在线的个数超过了限制";
        case 12: return "数据库查询错误";
        case 13: return "登录参数错误";
        case 16: return "用户登录ip地址非法";
        default: return "未知错误";
    }
}

bool DataHelper::isSystemStopLoss(int stopLossType) { return stopLossType >= 3 && stopLossType <= 6; }

bool DataHelper::canFutureOrder(const EExchangeStatus& status) {
    return status != EXCHANGE_BEFORE_OPEN && status != EXCHANGE_NO_TRADING && status != EXCHANGE_CLOSED;
}

ESideFlag DataHelper::getSideFlag(int brokerType, EEntrustBS direction, ECoveredFlag covered,
                                  EOffset_Flag_Type offset) {
    if (brokerType != BROKER_TYPE_STOCK_OPTION) return SIDE_LONG;
    const bool openingSell = offset == OFFSET_OPEN && direction != ENTRUST_BUY;
    const bool closingBuy = offset == OFFSET_CLOSE && direction != ENTRUST_SELL;
    if (!openingSell && !closingBuy) return SIDE_LONG;
    return covered == COVERED_YES ? SIDE_COVERED : SIDE_SHORT;
}

bool DataHelper::isValueInRange(double value, const CValueRange& range) {
    if (range.m_nCompare1 == 4) return std::fabs(value - range.m_dValue1) <= PRICE_TOLERANCE;
    const double lower = range.m_nCompare1 == VALUE_COMPARE_NONE ? -RANGE_OPEN_END : range.m_dValue1;
    const double upper = range.m_nCompare2 == VALUE_COMPARE_NONE ? RANGE_OPEN_END : range.m_dValue2;
    const bool aboveLower =
        range.m_nCompare1 == 3 ? value - lower >= -PRICE_TOLERANCE : value - lower > PRICE_TOLERANCE;
    const bool belowUpper =
        range.m_nCompare2 == 3 ? value - upper <= PRICE_TOLERANCE : value - upper < -PRICE_TOLERANCE;
    return aboveLower && belowUpper;
}

bool DataHelper::isSameRange(const CValueRange& a, const CValueRange& b) {
    if (a.m_nCompare2 != b.m_nCompare2) return false;
    const auto same = [](double x, double y) {
        return std::fabs(x - y) <= PRICE_TOLERANCE || (isInvalidNetValue(x) && isInvalidNetValue(y));
    };
    return same(a.m_dValue1, b.m_dValue1) && same(a.m_dValue2, b.m_dValue2);
}

double DataHelper::isGreaterThanhgtFee(double fee) { return fee > 100.0 ? fee : 100.0; }

std::string getStockUnit(const std::string& market, const std::string& code) {
    if ((isShMarket(market) && (isShEtfCode(code) || isCodePrefix50(code))) ||
        (isSzMarket(market) && (isCodePrefix159(code) || isSzFundCode(code))))
        return "份";
    if (isBondCode(market, code) || isGovernmentLoanRepurchaseCode(code) || isExtraBondCode(code) ||
        isShoMarket(market))
        return "张";
    if (isFutureMarket(market)) return "手";
    return "股";
}

int getStockTradeUnit(const std::string& market, const std::string& code) {
    if (!isShOrSzMarket(market)) return 1;
    if (isBondCode(market, code) || isGovernmentLoanRepurchaseCode(code) || isExtraBondCode(code)) return 1;
    return 100;
}

// ---- broker-kind rules ----

bool DataHelper::isKingDomIpwanPos(int platformId) { return isListedUnder("kcxp", platformId); }
bool DataHelper::isVaroviIpwanPos(int platformId) { return isListedUnder("varovi", platformId); }
bool DataHelper::isCTPStock(int platformId) { return isListedUnder("ctp", platformId); }
bool DataHelper::isSPXIpwanPos(int platformId) { return isListedUnder("spx", platformId); }
bool DataHelper::isHundsunIpwanPos(int platformId) { return isListedUnder("hundsun", platformId); }
bool DataHelper::isAPEXIpwanPos(int platformId) { return isListedUnder("apex", platformId); }
bool DataHelper::isFusdkPts(int platformId) { return isListedUnder("fusdk", platformId); }
bool DataHelper::isV8TPts(int platformId) { return isListedUnder("v8t", platformId); }

bool DataHelper::isNeedIpwanPos(int platformId) {
    return isHundsunIpwanPos(platformId) || isSPXIpwanPos(platformId);
}

bool DataHelper::isNeedCheckRepurchasePos(int platformId) {
    return isHundsunIpwanPos(platformId) && !isSPXIpwanPos(platformId) && !isKingDomIpwanPos(platformId) &&
           !isVaroviIpwanPos(platformId);
}

bool DataHelper::isHistoryAllowNega(int platformId) {
    return platformId == 10004 || platformId == 10007 || platformId == 11007;
}

bool DataHelper::isNeedCalcAssetVarovi(int platformId) { return platformId == 10008 || platformId == 11008; }

// ---- terminal information ----

std::string DataHelper::genLocalInfo(const COrderUserParam& p) {
    return utils::joinString({p.m_strOrderAddr, p.m_strMac, p.m_strGuid, p.m_strCpuIdEx, p.m_strBiosId,
                              p.m_strSimpleDiskId, p.m_strDiskName, p.m_strCpuId, p.m_strUserName, p.m_strDiskInfo,
                              p.m_strLocalIp},
                             LOCAL_INFO_SEPARATOR);
}

void DataHelper::fixLocalInfo(std::string& localInfo, const std::string& first) {
    std::vector<std::string> fields = utils::splitString(localInfo, LOCAL_INFO_SEPARATOR);
    if (!fields.empty() && fields[0].empty()) fields[0] = first;
    localInfo = utils::joinString(fields, LOCAL_INFO_SEPARATOR);
}

}  // namespace zavodurez
