/*
 * Keeps the progress table of an instruction up to date and answers related questions about its
 * volumes and orders. updateProgressRows finds or creates a row per parameter, fills it from the
 * account's deals and orders, hands it to the model and returns the bar values beside it. Rows are
 * identified by account text, stock and operation, and that key ties rows, bars and later lookups
 * together. The share and market tests by code prefix decide whether bars count in shares or in
 * trade units, and the parameter table uses them too.
 */
#include "Briefboard/data/ProgressRows.h"

#include <initializer_list>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "deskclient/ClientServices.h"
#include "deskclient/DisplayTexts.h"
#include "deskclient/NumberFormat.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "toolbox/StringUtil.h"

namespace KQ {

using namespace zavodurez;

namespace {

bool beginsAny(const std::string& code, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (codeBeginsText(code, p)) return true;
    return false;
}

DataCenterPtr dataCenter() {
    DealcorePtr core = Dealcore::instance();
    return core ? core->getDataCenter() : DataCenterPtr();
}

// Null when the core, its data centre or the account is not there; the callers then leave the
// row's figures as they were.
CAccountDataPtr storeOf(const std::string& accountKey) {
    DataCenterPtr center = dataCenter();
    return center ? center->getAccount(accountKey) : CAccountDataPtr();
}

// A record's tag names the instruction and the row's operation.
bool tagMatches(const CZwOrderTagPtr& tag, const COrderCommand& command, int operation) {
    // The operation is compared as well because one instruction may both buy and sell the same
    // stock, and those are separate rows with separate sums.
    return tag && tag->m_nCommandID == command.m_nID && tag->m_eOperationType == operation;
}

// Looks the row up by key so that a refresh updates the existing row and keeps its group and task.
// A new row is not yet in the model: the caller fills it and then calls addData.
ProgressRowPtr rowFor(CCommandProgressTableModel& model, const CCodeOrderParam& p) {
    const QString account = QString::fromStdString(accountDisplayID(p.m_account));
    CStockInfo stock;
    // A parameter without a stock gets a default one, which still yields a key.
    if (p.m_stock) stock = *p.m_stock;
    const QString key = progressRowKey(account, stock, p.m_eOperationType);
    ProgressRowPtr row = std::dynamic_pointer_cast<CCommandProgressTableData>(model.getDataByKey(key));
    if (row) return row;
    row = std::make_shared<CCommandProgressTableData>();
    row->stock = stock;
    row->accountText = account;
    row->operation = p.m_eOperationType;
    return row;
}

// Operations drawn in the rise colour (buying and opening).
bool isRiseOperation(int op) {
    switch (op) {
    case OPT_OPEN_LONG:
    case OPT_CLOSE_LONG_HISTORY:
    case OPT_CLOSE_LONG_TODAY:
    case OPT_CLOSE_LONG_TODAY_FIRST:
    case OPT_CLOSE_LONG_HISTORY_FIRST:
    case OPT_OPEN_LONG_CLOSE_TODAY_FIRST:
    case OPT_OPEN_LONG_CLOSE_HISTORY_FIRST:
    case OPT_CLOSE_LONG:
    case OPT_BUY:
    case OPT_FIN_BUY:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The Shanghai tests must come first: 204001 is caught by "204", while the wider Shenzhen prefix
// "20" would claim it too. A code that fits neither list gives an empty market.
std::string getMarketByCode(const std::string& code) {
    if (beginsAny(code, {"60", "90", "50"}) || isShEtfCode(code) || codeBegins(code, "58") || isShBondCode(code) ||
        beginsAny(code, {"201", "202", "203", "204"}))
        return MARKET_SH;
    if (beginsAny(code, {"00", "30", "20"}) || isSzFundCode(code) || beginsAny(code, {"159", "03"}) ||
        isSzBondCode(code) || isSzReverseRepoCode(code))
        return MARKET_SZ;
    return std::string();
}

// The prefix counts just together with its market, so a code starting with "00" is no A share when
// the market given is Shanghai.
bool isAShareCode(const std::string& market, const std::string& code) {
    return (isShMarket(market) && codeBegins(code, "60")) || (isSzMarket(market) && beginsAny(code, {"00", "30"}));
}

bool isBShareCode(const std::string& market, const std::string& code) {
    return (isShMarket(market) && codeBegins(code, "90")) || (isSzMarket(market) && codeBegins(code, "20"));
}

// The row's key() and the lookup in rowFor both go through here, so they cannot drift apart.
// Changing a row's account text, stock or operation after it was added would make it unfindable
// under its old key.
QString progressRowKey(const QString& accountText, const CStockInfo& stock, int operation) {
    const QString sep = QString::fromStdString(utils::KEY_SPLITTER);
    return accountText + sep + QString::fromStdString(stock.getKey()) + sep + QString::number(operation);
}

QString CCommandProgressTableData::key() const { return progressRowKey(accountText, stock, operation); }

// Group 0 means no group yet and shows as blank. The progress column has no case and gives an
// empty text; its figures travel in the ProgressBar list instead.
QString CCommandProgressTableData::itemText(int column) const {
    switch (column) {
    case PROGRESS_COL_GROUP: return groupId == 0 ? QString() : QString::number(groupId);
    case PROGRESS_COL_TASK: return QString::number(taskId);
    case PROGRESS_COL_CODE: return QString::fromStdString(stock.m_strInstrumentID);
    case PROGRESS_COL_NAME: return QString::fromStdString(stock.m_strInstrumentName);
    case PROGRESS_COL_ACCOUNT: return accountText;
    case PROGRESS_COL_OPERATION: return operationToString(operation);
    case PROGRESS_COL_AMOUNT: return formatDoubleNumber(tradedAmount, 2, FORMAT_THOUSANDS, false);
    // Widened before subtracting, so the difference cannot overflow an int.
    case PROGRESS_COL_UNFILLED: return QString::number(static_cast<long long>(volume) - dealtVolume);
    case PROGRESS_COL_ORDERS: return QString::number(orderCount);
    default: return QString();
    }
}

int CCommandProgressTableData::itemInt(int column) const {
    switch (column) {
    case PROGRESS_COL_GROUP: return groupId;
    case PROGRESS_COL_TASK: return taskId;
    case PROGRESS_COL_UNFILLED: return volume - dealtVolume;
    case PROGRESS_COL_ORDERS: return orderCount;
    default: return 0;
    }
}

double CCommandProgressTableData::itemDouble(int column) const {
    return column == PROGRESS_COL_AMOUNT ? tradedAmount : 0.0;
}

// Returns colour names, not colours. An operation missing from the rise list is drawn in the fall
// colour.
QString CCommandProgressTableData::itemColor(int column) const {
    if (column != PROGRESS_COL_OPERATION) return QStringLiteral("clr_default");
    return isRiseOperation(operation) ? QStringLiteral("clr_global_rise") : QStringLiteral("clr_global_fall");
}

QString CCommandProgressTableModel::headerText(int column) const {
    static const char* const headers[PROGRESS_COLUMN_COUNT] = {"任务组编号", "任务编号", "股票代码", "股票名称", "账号",
                                                               "交易类型", "交易金额", "进度", "未成量", "委托次数"};
    return column >= 0 && column < PROGRESS_COLUMN_COUNT ? QString::fromUtf8(headers[column]) : QString();
}

// Must agree with the accessors: the Int columns are the ones itemInt answers, and the Double
// column is the one itemDouble answers. A column past the end is Invalid.
int CCommandProgressTableModel::itemType(int column) const {
    switch (column) {
    case PROGRESS_COL_GROUP:
    case PROGRESS_COL_TASK:
    case PROGRESS_COL_UNFILLED:
    case PROGRESS_COL_ORDERS:
        return QVariant::Int;
    case PROGRESS_COL_AMOUNT:
        return QVariant::Double;
    default:
        return column < PROGRESS_COLUMN_COUNT ? QVariant::String : QVariant::Invalid;
    }
}

// Sums afresh on each call, so a repeated refresh does not count a deal twice: deals of 1000 and
// 500.5 give 1500.5 every time. Without a store the previous amount stays. accountKey is the
// account's store key, not the account text shown in the row.
void updateDealAmount(const std::string& accountKey, const COrderCommandPtr& command, CCommandProgressTableData& row) {
    if (!command) return;
    CAccountDataPtr store = storeOf(accountKey);
    if (!store) return;
    row.tradedAmount = 0;
    const RecordSnapshot deals = store->instruments().deals(row.stock.m_strExchangeID, row.stock.m_strInstrumentID);
    for (const auto& entry : deals) {
        const CDealDetail* deal = dynamic_cast<const CDealDetail*>(entry.second.get());
        if (!deal || !tagMatches(deal->m_orderTag, *command, row.operation)) continue;
        // A deal whose amount is unusable is skipped, so it cannot spoil the whole sum.
        if (isUsableAmount(deal->m_dTradeAmount)) row.tradedAmount += deal->m_dTradeAmount;
    }
}

// Counts matching orders whatever their status. Group and task come from the last match in the
// snapshot; with no match they keep their earlier values while the count drops to 0.
void updateOrderCount(const std::string& accountKey, const COrderCommandPtr& command, CCommandProgressTableData& row) {
    if (!command) return;
    CAccountDataPtr store = storeOf(accountKey);
    if (!store) return;
    row.orderCount = 0;
    const RecordSnapshot orders =
        store->instruments().orders(row.stock.m_strExchangeID, row.stock.m_strInstrumentID);
    for (const auto& entry : orders) {
        const COrderDetail* order = dynamic_cast<const COrderDetail*>(entry.second.get());
        if (!order || !tagMatches(order->m_orderTag, *command, row.operation)) continue;
        ++row.orderCount;
        row.groupId = order->m_orderTag->m_nGroupID;
        row.taskId = order->m_orderTag->m_nTaskId;
    }
}

// Returns one bar per usable parameter, in parameter order, plus one for a hedge pair's derived
// leg. Running it again on the same model refreshes the rows in place.
std::vector<ProgressBar> updateProgressRows(CCommandProgressTableModel& model, const COrderCommandPtr& command,
                                            bool shareUnit) {
    std::vector<ProgressBar> bars;
    if (!command) return bars;
    int firstGroup = 0;
    QStringList ungrouped;
    for (const CCodeOrderParamPtr& p : command->m_stockParams) {
        if (!p) continue;
        ProgressRowPtr row = rowFor(model, *p);
        row->volume = p->m_nNum;
        row->dealtVolume = p->m_nDealNum;
        if (p->m_account) {
            // Both updates need the row's stock and operation, which rowFor has set, and must run
            // before groupId is read below.
            updateDealAmount(p->m_account->getKey(), command, *row);
            updateOrderCount(p->m_account->getKey(), command, *row);
        }
        if (firstGroup == 0 && row->groupId != 0) firstGroup = row->groupId;
        if (row->groupId == 0) ungrouped << row->key();
        model.addData(row);
        // Copies, because the conversion to trade units is for the bar alone; the row keeps its
        // volumes as recorded.
        long long volume = row->volume;
        long long dealt = row->dealtVolume;
        const std::string code = row->stock.m_strInstrumentID;
        const std::string market = getMarketByCode(code);
        // Whole-number division drops odd lots: volume 1050 and dealt 250 with a unit of 100 give
        // a bar of 10 and 2. A unit of 0 leaves the shares unconverted.
        if ((isAShareCode(market, code) || isBShareCode(market, code)) && !shareUnit) {
            const int unit = getStockTradeUnit(market, code);
            if (unit > 0) {
                volume /= unit;
                dealt /= unit;
            }
        }
        bars.push_back(ProgressBar{row->key(), volume, dealt});
    }
    // A second pass, since the first grouped row may come after ungrouped ones: groups 0, 7, 0
    // become 7, 7, 7. If no row has a group, the blanks stay.
    if (firstGroup != 0) {
        for (const QString& key : ungrouped) {
            ProgressRowPtr row = std::dynamic_pointer_cast<CCommandProgressTableData>(model.getDataByKey(key));
            // Two parameters with the same key list it twice; testing the group again avoids a
            // second notification.
            if (row && row->groupId == 0) {
                row->groupId = firstGroup;
                // The row is changed in place after addData, so the model has to be told.
                model.notifyRowChanged(model.rowIndexOfKey(key));
            }
        }
    }
    // A two-sided hedge pair gets one more row, built from the first parameter of the derived
    // command. A derived volume of 0 adds nothing.
    if (command->m_eZwHedgeType == ZW_HEDGE_PAIR_BOTH) {
        COrderCommandPtr derived = DataHelper::createFakeCmd(command);
        if (derived && !derived->m_stockParams.empty() && derived->m_stockParams.front()) {
            const CCodeOrderParam copy = *derived->m_stockParams.front();
            if (copy.m_nNum != 0 && copy.m_account) {
                ProgressRowPtr row = rowFor(model, copy);
                row->volume = copy.m_nNum;
                row->dealtVolume = copy.m_nDealNum;
                bars.push_back(ProgressBar{row->key(), row->volume, row->dealtVolume});
                // The original command is passed, not the derived one, so deals and orders are
                // matched against the original's id.
                updateDealAmount(copy.m_account->getKey(), command, *row);
                updateOrderCount(copy.m_account->getKey(), command, *row);
                model.addData(row);
            }
        }
    }
    return bars;
}

// One line per parameter: code, name and unfilled volume, separated by tabs. Parameters without an
// account, volume or instrument detail are left out, as are cash repayments, which have no volume
// to fill.
QStringList unfilledLines(const COrderCommandPtr& command) {
    QStringList lines;
    if (!command) return lines;
    for (const CCodeOrderParamPtr& p : command->m_stockParams) {
        if (!p || !p->m_account || p->m_nNum == 0 || p->m_eOperationType == OPT_DIRECT_CASH_REPAY) continue;
        const int broker = p->m_account->m_nBrokerType;
        const bool bareCode =
            broker == BROKER_TYPE_FUTURE || broker == BROKER_TYPE_FUTURE_LIKE || broker == BROKER_TYPE_STOCK_OPTION;
        const std::string key = bareCode ? p->instrumentId() : p->exchangeId() + p->instrumentId();
        CInstrumentDetailPtr detail = CExchangeClient::instance()->getCodeInfo(QString::fromStdString(key));
        if (!detail) continue;
        // Never below zero: 100 ordered and 120 dealt gives 0.
        const long long unfilled = std::max(0LL, static_cast<long long>(p->m_nNum) - p->m_nDealNum);
        lines << QString::fromStdString(p->instrumentId()) + "\t" + QString::fromStdString(detail->m_strInstrumentName) +
                     "\t" + QString::number(unfilled);
    }
    return lines;
}

// Counts the instruction's orders in status ENTRUST_STATUS_REPORTED, and no other status. Returns
// 0 when there is no instruction or global data.
int workingOrderCount(const COrderCommandPtr& command) {
    DataCenterPtr center = dataCenter();
    CAccountDataPtr global = center ? center->getGlobalData() : CAccountDataPtr();
    if (!command || !global) return 0;
    int count = 0;
    for (const IDataPtr& r : global->getVector(CTaskDetail::TYPE_ID)) {
        const CTaskDetail* task = dynamic_cast<const CTaskDetail*>(r.get());
        if (!task) continue;
        for (const COrderInfoPtr& info : task->m_orders) {
            if (!info || !info->m_accountInfo) continue;
            CAccountDataPtr store = center->getAccount(info->m_accountInfo->getKey());
            if (!store) continue;
            COrderDetailPtr order = COrderDetailHelper::getOrderDetailByZwTag(store, info->m_zwTag);
            // The instruction is matched on the order's tag, not on the task's, so the orders of
            // every task are looked up.
            if (order && order->m_orderTag && order->m_orderTag->m_nCommandID == command->m_nID &&
                order->m_nOrderStatus == ENTRUST_STATUS_REPORTED)
                ++count;
        }
    }
    return count;
}

// Needs a basket table and an instruction that was canceled or ended; a completed one does not
// qualify. Without a trader type or an instruction the answer is false.
bool showsReorder(int tableTraderType, bool hasTraderType, const COrderCommandPtr& command) {
    return hasTraderType && command && tableTraderType == TRADER_TYPE_BASKET &&
           (command->m_eStatus == COMMAND_CANCELED || command->m_eStatus == COMMAND_ENDED);
}

}  // namespace KQ
