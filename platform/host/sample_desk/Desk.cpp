#include "host/sample_desk/Desk.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/PortfolioDealFeed.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/CTaskOpRecord.h"
#include "recstore/records/CZwOrderTag.h"
#include "toolbox/Bson.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace host {

namespace {

// The script name the plan's task is filed under (a callback task: the desk drives it).
const char* const kPlanScript = "desk_plan.lua";
const char* const kDeskUser = "desk";

std::string money(double value) {
    if (value == INVALID_DOUBLE) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string dayTime(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

const char* statusText(int status) {
    switch (status) {
        case ENTRUST_STATUS_REPORTED: return "reported";
        case ENTRUST_STATUS_7: return "part traded";
        case ENTRUST_STATUS_FINAL_8: return "traded";
        case ENTRUST_STATUS_CANCELED_5: return "part cancelled";
        case ENTRUST_STATUS_CANCELED_6: return "cancelled";
        case ENTRUST_STATUS_REJECTED: return "rejected";
        default: return "pending";
    }
}

struct Operation {
    int type;
    int direction;
    int offset;
};

Operation operationOf(const std::string& action) {
    if (action == "buy") return {OPT_BUY, ENTRUST_BUY, OFFSET_OPEN};
    if (action == "sell") return {OPT_SELL, ENTRUST_SELL, OFFSET_CLOSE};
    if (action == "open-long") return {OPT_OPEN_LONG, ENTRUST_BUY, OFFSET_OPEN};
    if (action == "close-long") return {OPT_CLOSE_LONG_HISTORY, ENTRUST_SELL, OFFSET_CLOSE};
    if (action == "open-short") return {OPT_OPEN_SHORT, ENTRUST_SELL, OFFSET_OPEN};
    return {OPT_CLOSE_SHORT_HISTORY, ENTRUST_BUY, OFFSET_CLOSE};
}

bool tradesOnMargin(int brokerType) { return brokerType == BROKER_TYPE_FUTURE; }

}  // namespace

Desk::Desk(const DeskConfig& config, std::ostream& out)
    : m_config(config), m_out(out), m_broker(boost::make_shared<BrokerSimulator>()) {}

Desk::~Desk() {
    m_pushConnection.disconnect();
    m_batchConnection.disconnect();
    m_portfolioFeed.reset();
    m_broker->stop();
    if (DealcorePtr core = Dealcore::instance()) {
        for (const auto& entry : m_stores) core->getDataCenter()->removeAccount(entry.second->getAccountInfo()->getKey());
        core->setPrimitive(IPrimitivePtr());
    }
}

void Desk::start() {
    DealcorePtr core = Dealcore::instance();
    if (!core) throw std::runtime_error("the trading core is not available");
    m_day = utils::d8_datetimeToSecond(utils::d8_secondToDate(utils::currentSeconds()), 0);
    m_broker->setNow(m_day + (m_config.quotes.empty() ? 0 : m_config.quotes.front().seconds));

    std::vector<std::string> markets;
    std::vector<boost::shared_ptr<CInstrumentDetail> > details;
    for (const DeskInstrument& i : m_config.instruments) {
        m_broker->addInstrument(i.market, i.code, i.multiple);
        auto detail = boost::make_shared<CInstrumentDetail>();
        detail->m_strExchangeID = i.market;
        detail->m_strInstrumentID = i.code;
        detail->m_strInstrumentName = i.name;
        detail->m_nVolumeMultiple = i.multiple;
        details.push_back(detail);
        markets.push_back(i.market);
    }
    core->getDataCenter()->setInstrumentDetail(markets, details);
    core->setPrimitive(m_broker);
    core->setCalculator(boost::make_shared<Calculator>(boost::make_shared<PositionCalculator>()));
    m_broker->start();
    for (const DeskAccount& account : m_config.accounts) fileStore(account);

    DataCenterPtr dataCenter = core->getDataCenter();
    m_pushConnection = dataCenter->sigUpdateData.connect(
        [this](boost::shared_ptr<CAccountInfo> account, IDataPtr record, utils::YVError) { onPush(account, record); });
    m_batchConnection = dataCenter->sigUpdateDatas.connect(
        [this](boost::shared_ptr<CAccountInfo> account, std::vector<IDataPtr> records) {
            for (const IDataPtr& record : records) onPush(account, record);
        });
    m_portfolioFeed.reset(new PortfolioDealFeed(*dataCenter, dataCenter->getPortfolioManager()));

    CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
    tag->m_strUser = kDeskUser;
    tag->m_strDate = std::to_string(utils::d8_secondToDate(m_day));
    m_task = core->getTaskCenter()->createTask(kPlanScript, tag, bson::BSONObj(), false, ESCRIPT_RUN_TYPE(1));
    if (!m_task) throw std::runtime_error("the task centre refused the plan's task");
    // The desk's user runs the task, as a trader does; the run is carried out on the task's
    // strand, and the plan starts once it has.
    auto op = boost::make_shared<CTaskOpRecord>();
    op->m_eOperation = TASK_OP_RUN;
    op->m_strOperator = kDeskUser;
    m_task->dispatch(op);
    net::RPCEngine::instance()->postAndWait([] {});
}

void Desk::fileStore(const DeskAccount& account) {
    auto info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = account.brokerType;
    info->m_nPlatformId = 1;
    info->m_strAccountId = account.accountId;
    info->m_strAccountName = account.name;
    m_broker->addAccount(info, account.cash, account.commissionRate, account.marginRate);

    auto store = boost::make_shared<CAccountData>();
    store->setAccountInfo(info);
    store->setTradeDate(std::to_string(utils::d8_secondToDate(m_day)));
    auto funds = boost::make_shared<CAccountDetail>();
    funds->m_accountInfo = info;
    funds->m_dPreBalance = funds->m_dBalance = funds->m_dAvailable = funds->m_dInitFunds = account.cash;
    funds->m_dFrozenMargin = funds->m_dFrozenCommission = funds->m_dCurrMargin = funds->m_dFrozenCash = 0.0;
    funds->m_dCommission = funds->m_dCloseProfit = funds->m_dCloseProfitBase = funds->m_dPositionProfit = 0.0;
    funds->m_dInstrumentValue = funds->m_dRateInstrumentValue = funds->m_dStockValue = funds->m_dBondValue = 0.0;
    funds->m_dFundValue = funds->m_dRepoValue = funds->m_dLongValue = funds->m_dShortValue = funds->m_dNetValue = 0.0;
    funds->m_dDeposit = funds->m_dWithdraw = funds->m_dPreCredit = funds->m_dPreMortgage = 0.0;
    funds->m_dRepurchaseBalance = funds->m_dCredit = funds->m_dAssetBalance = funds->m_dTotalDebt = 0.0;
    store->setData(funds);
    for (const DeskInstrument& i : m_config.instruments) {
        auto fee = boost::make_shared<CInstrumentFee>();
        fee->m_accountInfo = info;
        auto detail = boost::make_shared<CInstrumentDetail>();
        detail->m_strExchangeID = i.market;
        detail->m_strInstrumentID = i.code;
        detail->m_nVolumeMultiple = i.multiple;
        fee->m_instrumentDetail = detail;
        if (tradesOnMargin(account.brokerType)) {
            auto rates = boost::make_shared<CCommissionRateDetail>();
            rates->m_dOpenRatioByMoney = rates->m_dCloseRatioByMoney = rates->m_dCloseTodayRatioByMoney =
                account.commissionRate;
            rates->m_dOpenRatioByVolume = rates->m_dCloseRatioByVolume = rates->m_dCloseTodayRatioByVolume = 0.0;
            fee->m_commissionRate = rates;
            auto margin = boost::make_shared<CMarginRateDetail>();
            margin->m_strInstrumentID = i.code;
            margin->m_dLongMarginRatioByMoney = margin->m_dShortMarginRatioByMoney = account.marginRate;
            margin->m_dLongMarginRatioByVolume = margin->m_dShortMarginRatioByVolume = 0.0;
            fee->m_marginRates.push_back(margin);
        } else {
            auto rates = boost::make_shared<CStkExchangeRateLimit>();
            rates->m_dCommissionRate = account.commissionRate;
            fee->m_stkRate = rates;
        }
        store->setData(fee);
    }
    Dealcore::instance()->getDataCenter()->addAccount(info->getKey(), store);
    store->setInitialized(true);
    m_stores.emplace_back(account.name, store);
}

boost::shared_ptr<CAccountData> Desk::store(const std::string& accountName) const {
    for (const auto& entry : m_stores)
        if (entry.first == accountName) return entry.second;
    return boost::shared_ptr<CAccountData>();
}

std::string Desk::accountName(const boost::shared_ptr<CAccountInfo>& account) const {
    if (!account) return "?";
    for (const auto& entry : m_stores)
        if (entry.second->getAccountInfo()->getKey() == account->getKey()) return entry.first;
    return account->m_strAccountId;
}

void Desk::onPush(const boost::shared_ptr<CAccountInfo>& account, const IDataPtr& record) {
    std::ostringstream line;
    if (auto order = boost::dynamic_pointer_cast<COrderDetail>(record)) {
        line << "order " << order->m_strOrderSysID << "  " << accountName(account) << "  "
             << (order->m_nDirection == ENTRUST_BUY ? "buy " : "sell ") << order->m_strExchangeID << " "
             << order->m_strInstrumentID << "  " << order->m_nVolumeTraded << "/" << order->m_nVolumeTotalOriginal
             << " @ " << money(order->m_dLimitPrice) << "  " << statusText(order->m_nOrderStatus);
    } else if (auto deal = boost::dynamic_pointer_cast<CDealDetail>(record)) {
        line << "deal  " << deal->m_strTradeID << "  " << accountName(account) << "  "
             << (deal->m_nDirection == ENTRUST_BUY ? "buy " : "sell ") << deal->m_strExchangeID << " "
             << deal->m_strInstrumentID << "  " << deal->m_nVolume << " @ " << money(deal->m_dPrice)
             << "  amount " << money(deal->m_dTradeAmount) << "  commission " << money(deal->m_dComssion);
    } else {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line.str());
}

void Desk::settle() {
    for (int round = 0; round < 3; ++round) {
        m_broker->drain();
        net::RPCEngine::instance()->postAndWait([] {});
    }
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.swap(m_lines);
    }
    for (const std::string& line : lines) m_out << line << "\n";
    if (!lines.empty()) writeFunds();
}

void Desk::writeFunds() {
    for (const auto& entry : m_stores) {
        boost::shared_ptr<CAccountDetail> funds = entry.second->getAccountDetail();
        if (!funds) continue;
        m_out << "    " << entry.first << ": balance " << money(funds->m_dBalance) << ", available "
              << money(funds->m_dAvailable) << ", frozen " << money(funds->m_dFrozenCash) << ", margin "
              << money(funds->m_dCurrMargin) << ", position profit " << money(funds->m_dPositionProfit) << "\n";
    }
}

void Desk::place(const DeskStep& step) {
    const DeskAccount* account = m_config.tradingAccount(step.account);
    boost::shared_ptr<CAccountData> target = store(account->name);
    const Operation op = operationOf(step.action);
    auto order = boost::make_shared<COrderInfo>();
    order->m_accountInfo = target->getAccountInfo();
    order->m_strExchangeId = step.market;
    order->m_strInstrumentId = step.code;
    order->m_eOperationType = op.type;
    order->m_nDirection = op.direction;
    order->m_nOffsetFlag = op.offset;
    order->m_nHedgeFlag = HEDGE_SPECULATION;
    order->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
    order->m_dPrice = step.price;
    order->m_nOrderNum = step.volume;
    m_out << dayTime(step.seconds) << "  plan: " << step.account << " " << step.action << " " << step.market << " "
          << step.code << " " << step.volume << " @ " << money(step.price) << "\n";
    m_orders.emplace_back(step, order);
    m_task->order_async(order, [this](IDataPtr, const utils::YVError& error) {
        if (error.isSuccess()) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_refused;
        m_lines.push_back("refused: " + error.errorMsg());
    });
}

void Desk::cancelRest(const DeskStep& step) {
    m_out << dayTime(step.seconds) << "  plan: " << step.account << " cancels the rest of " << step.market << " "
          << step.code << "\n";
    for (auto it = m_orders.rbegin(); it != m_orders.rend(); ++it) {
        if (it->first.account != step.account || it->first.market != step.market || it->first.code != step.code)
            continue;
        m_task->cancel_async(it->second, [this](IDataPtr, const utils::YVError& error) {
            if (error.isSuccess()) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_refused;
            m_lines.push_back("cancel refused: " + error.errorMsg());
        });
        return;
    }
}

int Desk::runMorning() {
    const std::vector<DeskQuote>& quotes = m_config.quotes;
    size_t nextStep = 0;
    const size_t progressEvery = quotes.size() >= 10 ? quotes.size() / 10 : 1;
    for (size_t i = 0; i < quotes.size(); ++i) {
        const DeskQuote& q = quotes[i];
        while (nextStep < m_config.plan.size() && m_config.plan[nextStep].seconds <= q.seconds) {
            const DeskStep& step = m_config.plan[nextStep++];
            m_broker->setNow(m_day + step.seconds);
            if (step.kind == DeskStep::ORDER)
                place(step);
            else
                cancelRest(step);
            settle();
        }
        m_broker->setNow(m_day + q.seconds);
        auto price = boost::make_shared<CPriceData>();
        price->m_nPlatformId = 1;
        price->m_strExchangeID = q.market;
        price->m_strInstrumentID = q.code;
        price->m_dLastPrice = q.last;
        price->m_dBidPrice1 = q.bid;
        price->m_nBidVolume1 = q.bidVolume;
        price->m_dAskPrice1 = q.ask;
        price->m_nAskVolume1 = q.askVolume;
        price->m_strUpdateTime = dayTime(q.seconds);
        m_broker->publishQuote(price);
        settle();
        if ((i + 1) % progressEvery == 0 || i + 1 == quotes.size())
            m_out << "replaying quotes: " << (i + 1) << "/" << quotes.size() << " (" << dayTime(q.seconds) << ")\n";
    }
    settle();
    return m_refused;
}

std::string Desk::finalTable() {
    std::ostringstream table;
    table << "positions\n";
    char row[256];
    std::snprintf(row, sizeof row, "  %-10s %-6s %-8s %4s %8s %14s %14s\n", "account", "market", "code", "side",
                  "volume", "open price", "profit");
    table << row;
    for (const auto& entry : m_stores) {
        for (const IDataPtr& record : entry.second->getVector(CPositionDetail::TYPE_ID)) {
            auto p = boost::dynamic_pointer_cast<CPositionDetail>(record);
            if (!p || p->m_nVolume == 0) continue;
            std::snprintf(row, sizeof row, "  %-10s %-6s %-8s %4s %8d %14s %14s\n", entry.first.c_str(),
                          p->m_strExchangeID.c_str(), p->m_strInstrumentID.c_str(),
                          p->m_nDirection == ENTRUST_BUY ? "long" : "short", p->m_nVolume,
                          money(p->m_dOpenPrice).c_str(), money(p->m_dPositionProfit).c_str());
            table << row;
        }
    }
    table << "funds\n";
    std::snprintf(row, sizeof row, "  %-10s %14s %14s %14s %14s %14s\n", "account", "balance", "available", "frozen",
                  "margin", "commission");
    table << row;
    for (const auto& entry : m_stores) {
        boost::shared_ptr<CAccountDetail> f = entry.second->getAccountDetail();
        if (!f) continue;
        std::snprintf(row, sizeof row, "  %-10s %14s %14s %14s %14s %14s\n", entry.first.c_str(),
                      money(f->m_dBalance).c_str(), money(f->m_dAvailable).c_str(), money(f->m_dFrozenCash).c_str(),
                      money(f->m_dCurrMargin).c_str(), money(f->m_dCommission).c_str());
        table << row;
    }
    return table.str();
}

}  // namespace host
}  // namespace zavodurez
