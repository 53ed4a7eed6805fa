/*
 * Builds one table row per order parameter as typed cells, leaving number formatting to whoever
 * writes them. paramRowCells fills the columns common to all operations first, then leaves early
 * for direct repayments and for lock operations, and finally adds the columns that the order type
 * uses. A cell nobody fills stays EMPTY, whereas a dash is a text cell put there on purpose. The
 * make functions turn unset markers into EMPTY cells, so most callers pass record fields straight
 * in.
 */
#include "Briefboard/data/ParamCells.h"

#include <cmath>

#include <QDateTime>

#include "Briefboard/data/ProgressRows.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "deskclient/ClientServices.h"
#include "deskclient/DisplayTexts.h"
#include "deskclient/NumberFormat.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"

namespace KQ {

using namespace zavodurez;

namespace {

// The values index both the cells and the header texts, so a column must be added or moved in the
// enum, in the headers and in PARAM_COLUMN_COUNT together. The two runs of dashes for direct
// repayments also rely on this order.
enum EParamColumn {
    COL_BROKER = 0, COL_ACCOUNT_NAME, COL_ACCOUNT, COL_MARKET, COL_CODE, COL_NAME, COL_OPERATION, COL_ORDER_TYPE,
    COL_PRICE_TYPE, COL_BASE_PRICE, COL_TARGET, COL_DEALT, COL_SUPER_PRICE, COL_SUPER_START, COL_VOLUME_TYPE,
    COL_VOLUME_RATE, COL_TAIL_MIN, COL_TOTAL_TIME, COL_ORDER_INTERVAL, COL_CANCEL_INTERVAL, COL_BAND_UP, COL_BAND_DOWN,
    COL_MAX_SINGLE, COL_MIN_SINGLE, COL_VALID_START, COL_VALID_END, COL_SOURCE, COL_INIT_PRICE, COL_UNFILLED_PRICE,
    COL_FLUCTUATION, COL_TRIGGER, COL_STOP_PROFIT, COL_STOP_LOSS, COL_MIN_AMOUNT, COL_MAX_AMOUNT,
};

// Trigger, stop-profit and stop-loss prices are shown to this step.
const double kSettingTick = 0.001;
const char* const kDash = "-";

QString clockText(int seconds) {
    return seconds == INVALID_INT ? QString() : QDateTime::fromSecsSinceEpoch(seconds).toString("hh:mm:ss");
}

// For initial quotes and unfilled orders the "none" price type means that nothing is done, so it
// gets its own text instead of the general name.
QString initPriceText(int priceType) {
    return priceType == PRICE_TYPE_NONE ? QString::fromUtf8("不处理") : yvPriceTypeToString(priceType);
}

bool moduleOn(const char* module) { return LuaModuleCtrl::instance()->checkModule({"mdl_order", module}); }

// Unset prices and amounts hold the record's unset marker.
bool isUnsetValue(double price) { return !std::isfinite(price) || std::fabs(price) >= INVALID_DOUBLE; }

}  // namespace

ParamCell ParamCell::makeText(const QString& t) {
    ParamCell c;
    c.kind = TEXT;
    c.text = t;
    return c;
}

// A value the parameter never set holds the record's unset marker: its cell stays empty rather
// than print the marker.
ParamCell ParamCell::makeInt(long long v) {
    ParamCell c;
    if (v == INVALID_INT) return c;
    c.kind = INT;
    c.intValue = v;
    return c;
}

// Infinity and NaN count as unset too and give an EMPTY cell. The value is kept unrounded;
// decimals and flags travel with it for the writer.
ParamCell ParamCell::makeDouble(double v, int decimals, int flags) {
    ParamCell c;
    if (isUnsetValue(v)) return c;
    c.kind = DOUBLE;
    c.doubleValue = v;
    c.decimals = decimals;
    c.flags = flags;
    return c;
}

ParamCell ParamCell::makePrice(double v, double tick) {
    ParamCell c;
    if (isUnsetValue(v)) return c;
    c.kind = PRICE;
    c.doubleValue = v;
    c.tick = tick;
    return c;
}

// The array has exactly one text per column; a missing one would leave a null pointer for the loop
// to read.
QStringList paramColumnHeaders() {
    static const char* const headers[PARAM_COLUMN_COUNT] = {
        "经纪公司", "账号名称", "账号", "市场", "代码", "代码名称", "操作名称", "交易模式", "报价方式", "基准价",
        "目标量", "成交量", "单笔超价", "超价启用笔数", "单笔基准量", "基准量比例", "尾单最小量", "总时间", "下单间隔",
        "撤单间隔", "波动上限", "波动下限", "单笔上限", "单笔下限", "有效起始", "有效截止", "来源", "初始报价",
        "未成委托处理", "波动区间", "触价设置", "止盈设置", "止损设置", "单笔最小金额", "单笔最大金额"};
    QStringList list;
    for (const char* h : headers) list << QString::fromUtf8(h);
    return list;
}

std::vector<ParamCell> paramRowCells(const CCodeOrderParamPtr& param) {
    std::vector<ParamCell> cells(PARAM_COLUMN_COUNT);
    if (!param || !param->m_account) return cells;
    const CCodeOrderParam& p = *param;
    const CAccountInfo& account = *p.m_account;
    const int op = p.m_eOperationType;
    const bool direct = op == OPT_DIRECT_CASH_REPAY || op == OPT_DIRECT_SECU_REPAY;
    const bool lock = op == OPT_OPTION_SECU_LOCK || op == OPT_OPTION_SECU_UNLOCK;
    // Futures and stock option accounts look instruments up by code alone, others by market and
    // code joined.
    const bool bareCode = account.m_nBrokerType == BROKER_TYPE_FUTURE || account.m_nBrokerType == BROKER_TYPE_STOCK_OPTION;
    const std::string market = p.exchangeId();
    const std::string code = p.instrumentId();
    // Locking and unlocking use the joined key even on an option account. With market M and code
    // 600000 the key is M600000, where an ordinary operation on that account would look up 600000.
    const std::string key = bareCode && !lock ? code : market + code;
    CInstrumentDetailPtr detail = CExchangeClient::instance()->getCodeInfo(QString::fromStdString(key));
    const QString dash = QString::fromUtf8(kDash);
    // Without the detail there is neither a name nor a price tick, so the whole row becomes
    // dashes, the account columns included.
    if (!detail) {
        for (ParamCell& c : cells) c = ParamCell::makeText(dash);
        return cells;
    }
    const double tick = detail->m_dPriceTick;
    cells[COL_BROKER] = ParamCell::makeText(QString::fromStdString(account.m_strBrokerName));
    cells[COL_ACCOUNT_NAME] = ParamCell::makeText(QString::fromStdString(account.m_strAccountName));
    cells[COL_ACCOUNT] = ParamCell::makeText(accountDisplayIDQs(account));
    cells[COL_MARKET] = ParamCell::makeText(QString::fromStdString(market));
    cells[COL_CODE] = ParamCell::makeText(QString::fromStdString(code));
    cells[COL_NAME] = ParamCell::makeText(QString::fromStdString(detail->m_strInstrumentName));
    cells[COL_OPERATION] = ParamCell::makeText(operationToString(op));
    cells[COL_SOURCE] = ParamCell::makeText(QString::fromStdString(p.m_strSource));
    if (direct) {
        cells[COL_ORDER_TYPE] = cells[COL_PRICE_TYPE] = cells[COL_BASE_PRICE] = ParamCell::makeText(dash);
        // A repayment in securities is counted in volume and has a dealt figure; one in cash is an
        // amount with two decimals and has none.
        if (op == OPT_DIRECT_SECU_REPAY) {
            cells[COL_TARGET] = ParamCell::makeInt(p.m_nNum);
            cells[COL_DEALT] = ParamCell::makeInt(p.m_nDealNum);
        } else {
            cells[COL_TARGET] = ParamCell::makeDouble(p.m_dAmount, 2);
            cells[COL_DEALT] = ParamCell::makeText(dash);
        }
        // Two runs rather than one, because COL_SOURCE lies between them and already holds the
        // parameter's source.
        for (int c = COL_SUPER_PRICE; c <= COL_VALID_END; ++c) cells[c] = ParamCell::makeText(dash);
        for (int c = COL_INIT_PRICE; c <= COL_MAX_AMOUNT; ++c) cells[c] = ParamCell::makeText(dash);
        return cells;
    }
    cells[COL_ORDER_TYPE] = ParamCell::makeText(yvOrderTypeToString(p.m_eOrderType));
    // The market is derived from the code here, not taken from the parameter, and serves just the
    // share test and the trade unit.
    const std::string codeMarket = getMarketByCode(code);
    // Volumes stay as recorded when the user counts in shares or the code is neither an A nor a B
    // share. Otherwise they are shown in trade units.
    if (getUserConfig()->shareUnit || !(isAShareCode(codeMarket, code) || isBShareCode(codeMarket, code))) {
        cells[COL_TARGET] = ParamCell::makeInt(p.m_nNum);
        cells[COL_DEALT] = ParamCell::makeInt(p.m_nDealNum);
    } else {
        // The floor of 1 keeps a zero unit from dividing. A volume of 250 with a unit of 100 shows
        // as "2.50", so odd lots stay visible.
        const int unit = std::max(1, getStockTradeUnit(codeMarket, code));
        cells[COL_TARGET] = ParamCell::makeText(QString::number(double(p.m_nNum) / unit, 'f', 2));
        cells[COL_DEALT] = ParamCell::makeText(QString::number(double(p.m_nDealNum) / unit, 'f', 2));
    }
    // The unset marker is no trigger either (it would print as the largest double).
    const bool triggerSet = !isUnsetValue(p.m_dTriggerPrice) && std::fabs(p.m_dTriggerPrice) > PRICE_TOLERANCE;
    // A trigger price within PRICE_TOLERANCE of zero means no trigger, so the dash appears for
    // that as well as for a switched-off module.
    cells[COL_TRIGGER] = moduleOn("mdl_order_trigger_price") && triggerSet
                             ? ParamCell::makePrice(p.m_dTriggerPrice, kSettingTick)
                             : ParamCell::makeText(dash);
    // Narrower than bareCode: stock option accounts get dashes for stop-profit and stop-loss.
    const bool futures = account.m_nBrokerType == BROKER_TYPE_FUTURE;
    cells[COL_STOP_PROFIT] = moduleOn("mdl_order_stop_profit_loss") && futures && !isUnsetValue(p.m_dStopProfitPrice)
                                 ? ParamCell::makePrice(p.m_dStopProfitPrice, kSettingTick)
                                 : ParamCell::makeText(dash);
    cells[COL_STOP_LOSS] = moduleOn("mdl_order_stop_profit_loss") && futures && !isUnsetValue(p.m_dStopLossPrice)
                               ? ParamCell::makePrice(p.m_dStopLossPrice, kSettingTick)
                               : ParamCell::makeText(dash);
    // Lock operations carry no pricing, so the remaining columns stay EMPTY instead of showing
    // dashes.
    if (lock) return cells;
    const int priceType = p.m_ePriceType;
    const bool limit = priceType == PRICE_TYPE_LIMIT;
    // Each order type fills just the columns it uses; the rest stay EMPTY, as they do for a type
    // without a case.
    switch (p.m_eOrderType) {
    case ORDER_TYPE_ORDINARY:
        cells[COL_PRICE_TYPE] = ParamCell::makeText(yvPriceTypeToString(priceType));
        // A limit price type leaves the base price blank.
        if (!limit) cells[COL_BASE_PRICE] = ParamCell::makePrice(p.m_dFixPrice, tick);
        // The super price is an offset to a moving quote, so it is left out for limit and for
        // fixed prices.
        if (!limit && priceType != PRICE_TYPE_FIX) cells[COL_SUPER_PRICE] = ParamCell::makePrice(p.m_dSuperPrice, tick);
        break;
    case ORDER_TYPE_ALGORITHM:
    case ORDER_TYPE_ALGORITHM_3:
        cells[COL_PRICE_TYPE] = ParamCell::makeText(yvPriceTypeToString(priceType));
        if (!limit) {
            cells[COL_BASE_PRICE] = ParamCell::makePrice(p.m_dFixPrice, tick);
            cells[COL_BAND_UP] = ParamCell::makePrice(p.m_dPriceRangeMax, tick);
            cells[COL_BAND_DOWN] = ParamCell::makePrice(p.m_dPriceRangeMin, tick);
        }
        // The smallest tail volume is shown just when the volume type works from the remaining
        // volume.
        if (p.m_eVolumeType == VOLUME_TYPE_REMAIN) cells[COL_TAIL_MIN] = ParamCell::makeInt(p.m_nTailMinNum);
        if (!limit && priceType != PRICE_TYPE_FIX) cells[COL_SUPER_PRICE] = ParamCell::makePrice(p.m_dSuperPrice, tick);
        cells[COL_SUPER_START] = ParamCell::makeInt(p.m_nSuperPriceStart);
        cells[COL_VOLUME_TYPE] = ParamCell::makeText(yvVolumeTypeToString(p.m_eVolumeType));
        cells[COL_VOLUME_RATE] = ParamCell::makeDouble(p.m_dVolumeRate, 0, FORMAT_PERCENT);
        cells[COL_ORDER_INTERVAL] = ParamCell::makeDouble(p.m_dOrderInterval, 1);
        cells[COL_CANCEL_INTERVAL] = ParamCell::makeDouble(p.m_dCancelInterval, 1);
        cells[COL_MAX_SINGLE] = ParamCell::makeInt(p.m_nMaxSingleNum);
        cells[COL_MIN_SINGLE] = ParamCell::makeInt(p.m_nMinSingleNum);
        // The test keeps the cell EMPTY; without it an unset time would become a text cell with an
        // empty string.
        if (p.m_nValidTimeStart != INVALID_INT) cells[COL_VALID_START] = ParamCell::makeText(clockText(p.m_nValidTimeStart));
        if (p.m_nValidTimeEnd != INVALID_INT) cells[COL_VALID_END] = ParamCell::makeText(clockText(p.m_nValidTimeEnd));
        cells[COL_UNFILLED_PRICE] = ParamCell::makeText(initPriceText(p.m_eUnfilledPriceType));
        break;
    // Time-sliced orders keep their interval and unfilled price type in separate fields,
    // m_dOrderInterval2 and m_eUnfilledPriceType2. They land in the same columns as the algorithm
    // types' fields, so the two sets must not be mixed up.
    case ORDER_TYPE_TIME_SLICED:
        cells[COL_TOTAL_TIME] = ParamCell::makeDouble(p.m_dTotalTime, 1);
        cells[COL_ORDER_INTERVAL] = ParamCell::makeDouble(p.m_dOrderInterval2, 1);
        cells[COL_INIT_PRICE] = ParamCell::makeText(initPriceText(p.m_eInitPriceType));
        cells[COL_UNFILLED_PRICE] = ParamCell::makeText(initPriceText(p.m_eUnfilledPriceType2));
        cells[COL_FLUCTUATION] = ParamCell::makeDouble(p.m_dFluctuationRange, 2, FORMAT_PERCENT);
        break;
    default:
        break;
    }
    return cells;
}

}  // namespace KQ
