#include "Briefboard/data/CommandRow.h"

#include <set>

#include <QDateTime>

#include "Briefboard/data/CommandList.h"
#include "Briefboard/data/PanelLog.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "deskclient/ClientServices.h"
#include "deskclient/DisplayTexts.h"
#include "deskclient/NumberFormat.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CFutureHedgeParamPair.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "toolbox/StringUtil.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace KQ {

using namespace zavodurez;

namespace {

// Terminal types of an instruction's origin.
enum ETerminalType {
    TERMINAL_QUOTE_CLIENT = 1,
    TERMINAL_CLIENT = 2,
    TERMINAL_PROXY = 3,
    TERMINAL_TRANSPARENT_PROXY = 4,
    TERMINAL_API = 6,
    TERMINAL_MOBILE = 7,
    TERMINAL_PROXY_DLL = 8,
};
enum EPriority { PRIORITY_SLOW = 0, PRIORITY_NORMAL = 1, PRIORITY_FAST = 2 };
const int kLimitedPrice = 1;
const char* const kRowFn = "KQ::CHpfCommandData::getProgressStrByStatus";

QString fixPriceText(int priceType, double price) {
    return priceType == PRICE_TYPE_FIX ? QString::number(price, 'g', 6) : QString();
}

// The first parameter's market and code, or empty texts.
void firstInstrument(const COrderCommandPtr& c, std::string& market, std::string& code) {
    if (c && !c->m_stockParams.empty() && c->m_stockParams.front()) {
        market = c->m_stockParams.front()->exchangeId();
        code = c->m_stockParams.front()->instrumentId();
    }
}

// Trader type 1 shows stock volumes in trading units unless the switch says shares or the code
// trades in pieces (bonds, repos).
bool showsTradingUnits(const COrderCommandPtr& c, std::string& market, std::string& code) {
    firstInstrument(c, market, code);
    return !getUserConfig()->shareUnit && c->m_eTradeType == TRADER_TYPE_STOCK && !isBondCode(market, code) &&
           !isGovernmentLoanRepurchaseCode(code);
}

// Market and code of an instrument key (market ____ code); a bare code has no market.
void splitStockKey(const std::string& key, std::string& market, std::string& code) {
    const size_t at = key.find(utils::KEY_SPLITTER);
    if (at == std::string::npos) {
        market.clear();
        code = key;
        return;
    }
    market = key.substr(0, at);
    code = key.substr(at + utils::KEY_SPLITTER.size());
}

QString timeText(int seconds) {
    if (seconds == INVALID_INT || seconds <= 0) return QString();
    return QDateTime::fromSecsSinceEpoch(seconds).toString("hh:mm:ss");
}

}  // namespace

long long roundVolume(double v) { return saturateToInt64(v + 0.5, 0); }

bool isFuturesHedgePair(const COrderCommandPtr& c) {
    return c && c->m_eTradeType == TRADER_TYPE_FUTURE &&
           (c->m_eZwHedgeType == ZW_HEDGE_PAIR_BOTH || c->m_eZwHedgeType == ZW_HEDGE_PAIR_FIRST);
}

CHpfCommandData::CHpfCommandData(const COrderCommandPtr& command) : m_command(command), m_key(commandRowKey(command)) {
    if (!command) return;
    m_priority = command->m_nPriority;
    m_terminalType = command->m_nTerminalType;
    m_dealt = command->m_dDeltNum;
    QStringList pieces;
    if (isFuturesHedgePair(command)) {
        CFutureHedgeParamPair pair;
        pair.bsonValueFromObj(command->m_hedgeParam);
        m_target = pair.m_nVolume1;
        m_secondTarget = pair.m_nVolume2;
        const CUserConfig* user = getUserConfig();
        const CAccountInfoPtr first = user->getAccountData(pair.m_strAccountId1);
        const CAccountInfoPtr second = user->getAccountData(pair.m_strAccountId2);
        std::vector<std::pair<CFutureHedgeLegPtr, bool> > legs;  // leg, of the first account
        if (pair.m_rule1) legs = {{pair.m_rule1->m_leg1, true}, {pair.m_rule1->m_leg2, false}};
        if (pair.m_bSecondRule && pair.m_rule2) {
            legs.emplace_back(pair.m_rule2->m_leg1, true);
            legs.emplace_back(pair.m_rule2->m_leg2, false);
        }
        for (size_t i = 0; i < legs.size(); ++i) {
            const CFutureHedgeLegPtr& leg = legs[i].first;
            const CAccountInfoPtr& account = legs[i].second ? first : second;
            if (!leg || !account) continue;
            std::string market;
            std::string code;
            splitStockKey(leg->m_strInstrumentKey, market, code);
            const int hedge = (i < 2 ? pair.m_rule1 : pair.m_rule2)->m_nHedgeFlag;
            pieces << describe(account, leg->m_eOperationType, legs[i].second ? m_target : m_secondTarget,
                               fixPriceText(leg->m_ePriceType, leg->m_dFixPrice), std::string(), code, std::string(),
                               hedge, 0);
        }
        if (command->m_eZwHedgeType == ZW_HEDGE_PAIR_FIRST) {
            const long long n = saturateToInt64(command->m_dDeltNum, 0);
            const long long half = n / 2;
            const long long rest = n % 2;
            m_dealt = static_cast<double>(half + rest * pair.m_nOddVolumeFactor);
            m_secondDealt = static_cast<double>(half);
        }
    } else {
        const int firstHedge = command->m_stockParams.empty() || !command->m_stockParams.front()
                                   ? INVALID_INT
                                   : command->m_stockParams.front()->m_nHedgeFlag;
        for (const CCodeOrderParamPtr& p : command->m_stockParams) {
            if (!p) continue;
            m_lastOperation = p->m_eOperationType;
            m_target += p->m_nNum;
            if (isUsableAmount(p->m_dFrozenNum)) m_frozen += p->m_dFrozenNum;
            if (!p->m_account) continue;
            pieces << describe(p->m_account, p->m_eOperationType, p->m_nNum, fixPriceText(p->m_ePriceType, p->m_dFixPrice),
                               p->exchangeId(), p->instrumentId(), p->instrumentName(), firstHedge, p->m_dAmount);
        }
    }
    if (pieces.size() > 3) {
        pieces = pieces.mid(0, 3);
        pieces << QStringLiteral("...");
    }
    m_descriptionText = pieces.join(" / ");
    m_progressText = getProgressStrByStatus();
}

QString CHpfCommandData::describe(const CAccountInfoPtr& account, int operationType, long long volume,
                                  const QString& priceText, const std::string& market, const std::string& code,
                                  const std::string& name, int hedgeFlag, double amount) const {
    QString volumeText;
    std::string shownCode = code;
    if (operationType == OPT_DIRECT_CASH_REPAY) {
        volumeText = QString::number(amount, 'g', 6) + QString::fromUtf8("元");
        shownCode.clear();
    } else {
        const int broker = account->m_nBrokerType;
        const QString unit = QString::fromStdString(getStockUnit(market, code));
        if (broker == BROKER_TYPE_STOCK || broker == BROKER_TYPE_CREDIT) {
            if (getUserConfig()->shareUnit || !isStockCode(market, code)) {
                volumeText = QString::number(volume) + unit;
            } else {
                const int lot = getTradeMinUnit(market, code);
                volumeText = QString::number(lot > 0 ? volume / lot : volume) + QString::fromUtf8("手");
            }
        } else if (broker == BROKER_TYPE_HGT) {
            volumeText = QString::number(volume) + unit;
        } else {
            volumeText = QString::number(volume) + QString::fromUtf8("手");
        }
    }
    QString codeText = QString::fromStdString(shownCode);
    if (m_command->m_eTradeType != TRADER_TYPE_FUTURE && !name.empty())
        codeText += "(" + QString::fromStdString(name) + ")";
    const QString hedgeText = m_command->m_eTradeType == TRADER_TYPE_FUTURE ? hedgeFlagToString(hedgeFlag) : QString();
    return QStringList{accountDisplayIDQs(*account), operationToString(operationType), codeText, priceText, volumeText,
                       hedgeText}
        .join(" ");
}

QString CHpfCommandData::frozenText() const {
    if (!m_command) return QString();
    const long long d = roundVolume(m_frozen) - roundVolume(m_dealt);
    switch (m_command->m_eTradeType) {
    case TRADER_TYPE_BASKET:
        return QString();
    case TRADER_TYPE_FUTURE:
        return isFuturesHedgePair(m_command) ? QString() : QString::number(d);
    case TRADER_TYPE_CREDIT:
        return m_lastOperation == OPT_DIRECT_CASH_REPAY ? QStringLiteral("0") : QString::number(d);
    case TRADER_TYPE_128:
    case TRADER_TYPE_256:
        return QString::number(d);
    case TRADER_TYPE_STOCK: {
        std::string market;
        std::string code;
        if (!showsTradingUnits(m_command, market, code)) return QString::number(d);
        const int lot = getTradeMinUnit(market, code);
        return QString::number(lot > 0 ? d / lot : d);
    }
    default:
        return QString();
    }
}

QString CHpfCommandData::amountText() const {
    std::set<std::string> accounts;
    for (const CCodeOrderParamPtr& p : m_command->m_stockParams)
        if (p && p->m_account) accounts.insert(p->m_account->getKey());
    double sum = 0;
    int count = 0;
    DealcorePtr core = Dealcore::instance();
    DataCenterPtr center = core ? core->getDataCenter() : DataCenterPtr();
    if (center) {
        for (const std::string& key : accounts) {
            CAccountDataPtr store = center->getAccount(key);
            if (!store) continue;
            for (const IDataPtr& r : store->getVector(COrderDetail::TYPE_ID)) {
                const COrderDetail* order = dynamic_cast<const COrderDetail*>(r.get());
                if (!order || !order->m_orderTag || order->m_orderTag->m_nCommandID != m_command->m_nID ||
                    order->m_orderTag->m_eTraderType == TRADER_TYPE_FUTURE)
                    continue;
                if (isUsableAmount(order->m_dTradeAmount)) sum += order->m_dTradeAmount;
                ++count;
            }
        }
        CAccountDataPtr global = center->getGlobalData();
        if (global) {
            for (const IDataPtr& r : global->getVector(CTaskDetail::TYPE_ID)) {
                const CTaskDetail* task = dynamic_cast<const CTaskDetail*>(r.get());
                if (!task || !task->m_zwTag || task->m_zwTag->m_nCommandID != m_command->m_nID) continue;
                for (const COrderInfoPtr& info : task->m_orders) {
                    if (!info || !info->m_zwTag || info->m_zwTag->m_eTraderType != TRADER_TYPE_FUTURE) continue;
                    if (isUsableAmount(info->m_dDealAmount)) sum += info->m_dDealAmount;
                    ++count;
                }
            }
        }
    }
    BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, kRowFn, boost::format("num = %1%, amount = %2%.") % count % sum);
    return formatDoubleNumber(sum, 2, FORMAT_THOUSANDS);
}

QString CHpfCommandData::getProgressStrByStatus() const {
    if (!m_command) return QString();
    const COrderCommand& c = *m_command;
    const int q = c.m_stockParams.empty() || !c.m_stockParams.front() ? -1 : c.m_stockParams.front()->m_eOperationType;
    if (c.m_eTradeType == TRADER_TYPE_FUTURE) {
        if (c.m_eZwHedgeType == ZW_HEDGE_PAIR_BOTH) return QString();
        if (c.m_eZwHedgeType == ZW_HEDGE_PAIR_FIRST)
            return QString("%1/%2 | %3/%4")
                .arg(saturateToInt64(m_dealt, 0))
                .arg(m_target)
                .arg(saturateToInt64(m_secondDealt, 0))
                .arg(m_secondTarget);
    }
    if (c.m_eTradeType == TRADER_TYPE_CREDIT && q == OPT_DIRECT_CASH_REPAY) return QString();
    if (m_displayMode == PROGRESS_AMOUNT) return amountText();
    long long targetSum = 0;
    for (const CCodeOrderParamPtr& p : c.m_stockParams)
        if (p) targetSum += p->m_nNum;
    if (m_displayMode != PROGRESS_VOLUME) {
        // No target: nothing to be a share of.
        if (targetSum == 0) return QString();
        return formatDoubleNumber(c.m_dDeltNum * 100.0 / static_cast<double>(targetSum), 2) + "%";
    }
    double x = c.m_dDeltNum;
    long long o = targetSum;
    std::string market;
    std::string code;
    if (showsTradingUnits(m_command, market, code)) {
        const int lot = getTradeMinUnit(market, code);
        if (lot > 0) {
            x /= lot;
            o /= lot;
        }
    }
    const QString plain = QString("%1/%2").arg(saturateToInt64(x, 0)).arg(o);
    switch (c.m_eTradeType) {
    case TRADER_TYPE_BASKET:
        return c.m_eZwHedgeType == ZW_HEDGE_PAIR_BOTH ? plain + QString(" + %1").arg(c.m_nExtraVolume) : plain;
    case TRADER_TYPE_FUTURE:
    case TRADER_TYPE_STOCK:
    case TRADER_TYPE_128:
    case TRADER_TYPE_256:
        return plain;
    case TRADER_TYPE_CREDIT:
        return m_lastOperation == OPT_DIRECT_CASH_REPAY ? QString() : plain;
    default:
        return QString();
    }
}

QString CHpfCommandData::itemText(int column) const {
    const COrderCommand* c = m_command.get();
    if (!c) {
        if (column == CMD_COL_ID) return formatIntNumber(INVALID_INT);
        return QString();
    }
    switch (column) {
    case CMD_COL_ID:
        return formatIntNumber(c->m_nID);
    case CMD_COL_PRODUCT:
        return getUserConfig()->getProductName(c->m_nProductID);
    case CMD_COL_WORKFLOW:
        return getUserConfig()->getWorkFlowName(c->m_nWorkFlowID);
    case CMD_COL_USER:
        if (DataHelper::isSystemStopLoss(c->m_eStopLossType)) return QString::fromUtf8("系统");
        return c->m_vUsers.empty() ? QString() : QString::fromStdString(c->m_vUsers.front());
    case CMD_COL_STOP_LOSS:
        return zwStopLossTypeToString(c->m_eStopLossType);
    case CMD_COL_TYPE:
        return commandToTypeString(m_command);
    case CMD_COL_OPERATION:
        return m_descriptionText;
    case CMD_COL_PROGRESS:
        return m_progressText;
    case CMD_COL_FROZEN:
        return frozenText();
    case CMD_COL_START:
        return timeText(c->m_startTime);
    case CMD_COL_END:
        return timeText(c->m_endTime);
    case CMD_COL_STATUS:
        return commandStatusToString(m_command);
    case CMD_COL_MESSAGE:
        return QString::fromStdString(c->m_strMsg);
    case CMD_COL_TERMINAL:
        switch (m_terminalType) {
        case TERMINAL_QUOTE_CLIENT: return QString::fromUtf8("行情客户端");
        case TERMINAL_PROXY: return QString::fromUtf8("代理服务器");
        case TERMINAL_TRANSPARENT_PROXY: return QString::fromUtf8("透明代理服务");
        case TERMINAL_API: return QStringLiteral("API");
        case TERMINAL_MOBILE: return QString::fromUtf8("移动终端");
        case TERMINAL_PROXY_DLL: return QString::fromUtf8("透明代理DLL");
        default: return QString::fromUtf8("客户端");
        }
    case CMD_COL_LIMIT:
        return c->m_nLimitPriceFlag == kLimitedPrice ? QString::fromUtf8("限价") : QString::fromUtf8("不限价");
    case CMD_COL_PRIORITY:
        switch (m_priority) {
        case PRIORITY_SLOW: return QString::fromUtf8("慢");
        case PRIORITY_NORMAL: return QString::fromUtf8("普通");
        case PRIORITY_FAST: return QString::fromUtf8("快");
        default: return QString();
        }
    default:
        return QString();
    }
}

long long CHpfCommandData::itemLonglong(int column) const {
    const COrderCommand* c = m_command.get();
    switch (column) {
    case CMD_COL_ID:
        return c ? c->m_nID : INVALID_INT;
    case CMD_COL_DETAIL:
        return c ? static_cast<long long>(c->m_stockParams.size()) : 0;
    case CMD_COL_FROZEN:
        if (c && c->m_eTradeType == TRADER_TYPE_CREDIT && m_lastOperation == OPT_DIRECT_CASH_REPAY) return 0;
        return roundVolume(m_frozen) - roundVolume(m_dealt);
    case CMD_COL_START:
        return c ? c->m_startTime : INVALID_INT;
    case CMD_COL_END:
        return c ? c->m_endTime : INVALID_INT;
    case CMD_COL_TERMINAL:
        return m_terminalType;
    default:
        return LLONG_MAX;
    }
}

int CHpfCommandData::itemInt(int column) const {
    if (column == CMD_COL_TERMINAL || column == CMD_COL_ID || column == CMD_COL_DETAIL || column == CMD_COL_FROZEN ||
        column == CMD_COL_START || column == CMD_COL_END)
        return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, itemLonglong(column))));
    return INVALID_INT;
}

double CHpfCommandData::itemDouble(int column) const {
    const COrderCommand* c = m_command.get();
    switch (column) {
    case CMD_COL_FROZEN:
        if (c && c->m_eTradeType == TRADER_TYPE_CREDIT && m_lastOperation == OPT_DIRECT_CASH_REPAY) return 0;
        return m_frozen - m_dealt;
    case CMD_COL_ID:
    case CMD_COL_DETAIL:
    case CMD_COL_START:
    case CMD_COL_END:
        return static_cast<double>(itemLonglong(column));
    default:
        return INVALID_DOUBLE;
    }
}

QString CHpfCommandData::itemColor(int column) const {
    if (column == CMD_COL_PRIORITY) {
        if (m_priority == PRIORITY_FAST) return QStringLiteral("clr_global_rise");
        if (m_priority == PRIORITY_SLOW) return QStringLiteral("clr_global_fall");
    }
    return QStringLiteral("clr_default");
}

QString CHpfCommandDataModel::headerText(int column) const {
    static const char* const headers[CMD_COLUMN_COUNT] = {
        "指令编号", "产品", "工作流", "指令用户", "止损", "指令类型", "操作类型", "指令详情", "执行状态", "任务冻结",
        "开始时间", "结束时间", "指令状态", "操作", "执行信息", "指令终端", "IP来源", "是否限价", "指令优先级"};
    return column >= 0 && column < CMD_COLUMN_COUNT ? QString::fromUtf8(headers[column]) : QString();
}

int CHpfCommandDataModel::itemType(int column) const {
    if (column == CMD_COL_ID || column == CMD_COL_FROZEN || column == CMD_COL_TERMINAL) return QVariant::Int;
    if (column == CMD_COL_DETAIL) return QVariant::Invalid;
    // The start time sorts by its number, not its clock text.
    if (column == CMD_COL_START || column == CMD_COL_END) return QVariant::Int;
    return QVariant::String;
}

QString CHpfCommandDataModel::rowBackgroundColor(int row) const {
    return row % 2 == 0 ? QStringLiteral("clr_table_background") : QStringLiteral("clr_table_background2");
}

void CHpfCommandDataModel::adopt(const WQ::HpfDataPtr& row) {
    CHpfCommandDataPtr data = std::dynamic_pointer_cast<CHpfCommandData>(row);
    if (!data || data->displayMode() == m_displayMode) return;
    data->setDisplayMode(m_displayMode);
    data->refreshProgress();
}

void CHpfCommandDataModel::_addData(const WQ::HpfDataPtr& row) {
    adopt(row);
    WQ::IBaseHpfTableModel::_addData(row);
}

void CHpfCommandDataModel::_updateData(const WQ::HpfDataPtr& row) {
    adopt(row);
    WQ::IBaseHpfTableModel::_updateData(row);
}

void CHpfCommandDataModel::setDisplayMode(int mode) {
    m_displayMode = mode;
    for (const WQ::HpfDataPtr& row : rows()) {
        CHpfCommandDataPtr data = std::dynamic_pointer_cast<CHpfCommandData>(row);
        if (!data) continue;
        data->setDisplayMode(mode);
        data->refreshProgress();
    }
    notifyAllChanged();
}

}  // namespace KQ
