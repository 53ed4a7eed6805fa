/*
 * Fills the process-wide user configuration, exchange client and data centre with one fixed
 * trading day. The account opened here goes into makeCommand, whose commands fileDay and
 * fileFairTrades adjust and then hand to PanelHost::fileCommand. fileTrades later takes one such
 * command and the account's store, and adds orders and deals tagged with the command's id. The
 * pieces find each other only through shared constants: the product and work flow ids, the trading
 * day and the session tag.
 */
#include "host/panel_host/DemoDay.h"

#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "deskclient/ClientServices.h"
#include "host/panel_host/HostServices.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {
namespace host {

const char* const DemoDay::TRADING_DAY = "20261228";
// Stamped on the commands and again on the order tags of fileTrades, so a command and its trades
// show the same session.
const char* const DemoDay::SESSION_TAG = "desk01____10.0.0.8____6001";

namespace {

struct DemoInstrument {
    const char* market;
    const char* code;
    const char* name;
    double tick;
};
// The codes used in fileDay and fileFairTrades must be listed here, since makeCommand takes market
// and name from this table. A code must be unique across markets, because the lookups compare the
// code alone.
const DemoInstrument kInstruments[] = {
    {"SH", "600000", "浦发银行", 0.01}, {"SH", "600519", "贵州茅台", 0.01}, {"SZ", "000001", "平安银行", 0.01},
    {"SZ", "300750", "宁德时代", 0.01}, {"SH", "601318", "中国平安", 0.01},
};
const char* nameOf(const std::string& code) {
    for (const DemoInstrument& i : kInstruments)
        if (code == i.code) return i.name;
    // An unlisted code gives an empty string, not null, so the result can be assigned to a
    // std::string.
    return "";
}
const char* marketOf(const std::string& code) {
    for (const DemoInstrument& i : kInstruments)
        if (code == i.code) return i.market;
    return "";
}
// Seconds of 09:30 on the demo day, local time.
const int kMorning = 1798421400;

}  // namespace

// Stores the flow and product name under the ids that makeCommand writes into its commands; with
// other ids the commands would point at nothing set up here. A second call replaces the flow and
// starts the permissions afresh.
void DemoDay::setUpUser(const std::string& user, int role) {
    KQ::CUserConfig* config = KQ::getUserConfig();
    config->userName = QString::fromStdString(user);
    config->roleCode = role;
    KQ::CProductWorkFlow flow;
    flow.id = WORK_FLOW;
    flow.name = QString::fromUtf8("股票审批流");
    flow.productId = PRODUCT;
    const QString me = QString::fromStdString(user);
    // The user sits in every step beside one other person, so a command can be waiting for this
    // user at whichever step it has reached.
    flow.steps = {{QString::fromUtf8("基金经理"), {me, "fm2"}},
                  {QString::fromUtf8("风控"), {me, "risk1"}},
                  {QString::fromUtf8("交易员"), {me, "trader1"}}};
    config->workFlows[WORK_FLOW] = flow;
    config->productNames[PRODUCT] = QString::fromUtf8("稳健一号");
    config->userInfo = std::make_shared<KQ::CUserInfo>();
    config->userInfo->permissions["revokecmd"] = 1;
}

// Everything but the account id is fixed, so two accounts opened here differ in nothing else. The
// fields are filled before getKey() is asked for the key the store is registered under.
CAccountDataPtr DemoDay::openStockAccount(const std::string& accountId) {
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    CAccountInfoPtr info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = BROKER_TYPE_STOCK;
    info->m_nPlatformId = 10001;
    info->m_strBrokerId = "8888";
    info->m_nAccountType = 0;
    info->m_strAccountId = accountId;
    info->m_strAccountName = "稳健一号A";
    info->m_strBrokerName = "示例证券";
    store->setAccountInfo(info);
    Dealcore::instance()->getDataCenter()->addAccount(info->getKey(), store);
    KQ::getUserConfig()->accounts[accountId] = info;
    return store;
}

void DemoDay::addInstruments() {
    KQ::CExchangeClient* client = KQ::CExchangeClient::instance();
    client->setMaxTradingDay(TRADING_DAY);
    for (const DemoInstrument& i : kInstruments) {
        CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
        d->m_strExchangeID = i.market;
        d->m_strInstrumentID = i.code;
        d->m_strInstrumentName = i.name;
        d->m_dPriceTick = i.tick;
        // The key is market followed by code with no separator, as in "SH600000".
        client->addInstrument(QString::fromStdString(std::string(i.market) + i.code), d);
    }
}

// Parameters keep the order of `codes`, which callers rely on when they index m_stockParams. The
// start time wraps every 600 ids: 101 starts 101 minutes after 09:30, at 11:11, and so does 701.
// The wrap keeps the offset under ten hours, so the start stays on the demo day.
COrderCommandPtr DemoDay::makeCommand(int id, int status, const CAccountInfoPtr& account,
                                      const std::vector<std::pair<std::string, int> >& codes,
                                      const std::vector<std::string>& users) {
    COrderCommandPtr c = boost::make_shared<COrderCommand>();
    c->m_nID = id;
    c->m_nProductID = PRODUCT;
    c->m_nWorkFlowID = WORK_FLOW;
    c->m_eTradeType = TRADER_TYPE_STOCK;
    c->m_eZwHedgeType = ZW_HEDGE_NONE;
    c->m_eStatus = status;
    c->m_dDeltNum = 0;
    c->m_eStopLossType = 0;
    c->m_strTradingDay = TRADING_DAY;
    c->m_strSessionTag = SESSION_TAG;
    c->m_vUsers = users;
    // A minute apart by id; a local instruction (no id yet) starts at the morning.
    c->m_startTime = id == INVALID_INT ? kMorning : kMorning + (id % 600) * 60;
    c->m_nTerminalType = 2;
    c->m_nLimitPriceFlag = 1;
    c->m_nPriority = 1;
    c->m_bServerRun = false;
    for (const auto& code : codes) {
        CCodeOrderParamPtr p = boost::make_shared<CCodeOrderParam>();
        p->m_account = account;
        p->m_stock = boost::make_shared<CStockInfo>();
        p->m_stock->m_strExchangeID = marketOf(code.first);
        p->m_stock->m_strInstrumentID = code.first;
        p->m_stock->m_strInstrumentName = nameOf(code.first);
        p->m_eOperationType = OPT_BUY;
        p->m_eOrderType = ORDER_TYPE_ORDINARY;
        p->m_ePriceType = PRICE_TYPE_LATEST;
        p->m_nNum = code.second;
        // Progress starts at zero; the filing methods set it afterwards where a command needs
        // some.
        p->m_nDealNum = 0;
        p->m_dFrozenNum = 0;
        p->m_nHedgeFlag = HEDGE_SPECULATION;
        c->m_stockParams.push_back(p);
    }
    COrderCommandOpRecordPtr placed = boost::make_shared<COrderCommandOpRecord>();
    placed->m_strTime = "09:30:00";
    // The placing is credited to the first user; the check is needed because front() on an empty
    // vector is undefined.
    placed->m_strUserName = users.empty() ? std::string() : users.front();
    placed->m_strMac = "00:1a:2b:3c:4d:5e";
    placed->m_strHostName = "desk01";
    placed->m_strInternalIp = "10.0.0.8";
    placed->m_nOperation = COMMAND_OP_ORDER;
    c->m_opHistory.push_back(placed);
    return c;
}

std::vector<COrderCommandPtr> DemoDay::fileDay(const CAccountInfoPtr& account, const std::string& user) {
    // One name per step of the flow from setUpUser, in step order. Command 101 lists only the
    // first step's user, and 106 stops at the second.
    const std::vector<std::string> flowUsers = {"fm2", "risk1", user};
    std::vector<COrderCommandPtr> day = {
        makeCommand(101, COMMAND_WAITING, account, {{"600000", 1000}}, {user}),
        makeCommand(102, COMMAND_RUNNING, account, {{"600519", 500}, {"000001", 800}}, flowUsers),
        makeCommand(103, COMMAND_COMPLETED, account, {{"300750", 300}}, flowUsers),
        makeCommand(104, COMMAND_CANCELED, account, {{"601318", 1200}}, flowUsers),
        makeCommand(105, COMMAND_REJECTED, account, {{"600000", 400}}, flowUsers),
        makeCommand(106, COMMAND_RISK_REJECTED, account, {{"000001", 900}}, {user, "risk1"}),
    };
    // The command's total is set by hand and must equal the sum over its parameters: 400 + 200 =
    // 600.
    day[1]->m_dDeltNum = 600;
    day[1]->m_stockParams[0]->m_nDealNum = 400;
    day[1]->m_stockParams[0]->m_dFrozenNum = 500;
    day[1]->m_stockParams[1]->m_nDealNum = 200;
    day[1]->m_stockParams[1]->m_dFrozenNum = 300;
    day[2]->m_dDeltNum = 300;
    day[2]->m_stockParams[0]->m_nDealNum = 300;
    day[2]->m_stockParams[0]->m_dFrozenNum = 300;
    day[3]->m_canceler = user;
    day[1]->m_strMsg = "分批执行中";
    // Filed last, once the figures, message and canceler are in place.
    for (const COrderCommandPtr& c : day) PanelHost::fileCommand(c);
    return day;
}

void DemoDay::setTradeDay() {
    boost::shared_ptr<CExchangeDetail> exchange = boost::make_shared<CExchangeDetail>();
    exchange->m_strExchangeID = "SH";
    exchange->m_strTradingDay = TRADING_DAY;
    Dealcore::instance()->getDataCenter()->setExchanges({exchange});
}

// Each call puts a new product in the configuration, so one returned earlier keeps its old flag
// but is no longer the configured one.
CProductPtr DemoDay::fairTradeProduct(bool on) {
    CProductPtr product = boost::make_shared<CProduct>();
    product->m_nId = PRODUCT;
    product->m_strName = "稳健一号";
    product->m_bFairTrade = on;
    product->m_bFastFlow = false;
    KQ::getUserConfig()->products[PRODUCT] = product;
    return product;
}

std::vector<COrderCommandPtr> DemoDay::fileFairTrades(const CAccountInfoPtr& account, const std::string& user) {
    std::vector<COrderCommandPtr> day = {
        makeCommand(201, COMMAND_RUNNING, account, {{"600000", 500}}, {user}),
        makeCommand(202, COMMAND_RUNNING, account, {{"000001", 100}}, {user}),
        makeCommand(203, COMMAND_WAITING, account, {{"600519", 600}}, {user}),
    };
    const double prices[] = {10.5, 12.3, 1680.0};
    // Prices match commands by position, so the array needs at least as many entries as `day`.
    for (size_t i = 0; i < day.size(); ++i) day[i]->m_stockParams[0]->m_dFixPrice = prices[i];
    // What rests is volume less frozen: 500 - 200 = 300 here, while the other two keep zero frozen
    // and rest in full.
    day[0]->m_stockParams[0]->m_dFrozenNum = 200;
    for (const COrderCommandPtr& c : day) PanelHost::fileCommand(c);
    return day;
}

// Needs a command with at least one parameter, as front() is taken unchecked. The command's own
// deal counts are not touched: two orders of two deals add 4 x 100 = 400, which matches the first
// parameter of command 102.
void DemoDay::fileTrades(const CAccountDataPtr& store, const COrderCommandPtr& command, int orders, int dealsPerOrder) {
    const CCodeOrderParamPtr& p = command->m_stockParams.front();
    for (int o = 0; o < orders; ++o) {
        CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
        tag->m_nCommandID = command->m_nID;
        tag->m_nGroupID = 7;
        tag->m_nTaskId = 70 + o;
        tag->m_eTraderType = TRADER_TYPE_STOCK;
        tag->m_eOperationType = p->m_eOperationType;
        tag->m_nRequestID = o;
        tag->m_strSessionTag = SESSION_TAG;
        tag->m_strDate = TRADING_DAY;
        COrderDetailPtr order = boost::make_shared<COrderDetail>();
        order->m_accountInfo = store->getAccountInfo();
        order->m_nFrontID = 1;
        order->m_nSessionID = 1;
        // Command 102 with o = 1 gives "10200001", system id "S10200001" and deals "S10200001-0"
        // onwards. Ids of different commands stay apart while `orders` is at most 100000;
        // repeating the call for a command produces the same ids again.
        order->m_strOrderRef = std::to_string(command->m_nID * 100000 + o);
        order->m_strOrderSysID = "S" + order->m_strOrderRef;
        order->m_strExchangeID = p->exchangeId();
        order->m_strInstrumentID = p->instrumentId();
        order->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
        order->m_orderTag = tag;
        // The order goes in before its deals, so the system id each deal carries names an order
        // already handed to the store.
        store->updateData(order);
        for (int d = 0; d < dealsPerOrder; ++d) {
            CDealDetailPtr deal = boost::make_shared<CDealDetail>();
            deal->m_accountInfo = store->getAccountInfo();
            deal->m_strTradeID = order->m_strOrderSysID + "-" + std::to_string(d);
            deal->m_strOrderSysID = order->m_strOrderSysID;
            deal->m_strExchangeID = p->exchangeId();
            deal->m_strInstrumentID = p->instrumentId();
            deal->m_nVolume = 100;
            deal->m_nDirection = ENTRUST_BUY;
            deal->m_dTradeAmount = 1000.0;
            deal->m_orderTag = tag;
            store->updateData(deal);
        }
    }
}

}  // namespace host
}  // namespace zavodurez
