#include "Dealcore/base/data/center/PortfolioWrapper.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/CPortfolioHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "keepsake/PersistService.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CPortfolio.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/KeyedList.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

const char* const TEST_RUN = "OnCommandTest";
const int SAVE_BUFFER_BYTES = 512;

bool isOpening(int operation) {
    static const std::set<int> opening = {OPT_OPEN_LONG, OPT_OPEN_SHORT, OPT_BUY, OPT_FIN_BUY, OPT_OPTION_BUY_OPEN,
                                          OPT_NEEQ_LIMIT_BUY};
    return opening.count(operation) != 0;
}

bool isFinalStatus(int status) {
    return status == COMMAND_REJECTED || status == COMMAND_COMPLETED || status == COMMAND_CANCELED ||
           status == COMMAND_RISK_REJECTED;
}

}  // namespace

PortfolioWrapper::PortfolioWrapper(const std::string& saveKey) : m_saveKey(saveKey) {}

PortfolioWrapper::~PortfolioWrapper() {
    m_mCloseCommands.clear();
    m_mCommands.clear();
    m_mAccountPositions.clear();
    m_data.reset();
}

void PortfolioWrapper::setData(boost::shared_ptr<CPortfolio> data) {
    m_data = data;
    recountPositions();
}

void PortfolioWrapper::recountPositions() {
    int64_t total = 0;
    if (m_data)
        for (const CPositionDetailPtr& position : m_data->m_vecPositions)
            if (position) total += position->m_nVolume;
    m_positionTotal = total;
}

boost::shared_ptr<CPortfolio> PortfolioWrapper::getData() const { return m_data; }

void PortfolioWrapper::load(const bson::BSONObj& document) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_data = boost::make_shared<CPortfolio>();
    m_data->bsonValueFromObj(document);
    const size_t n = std::min(m_data->m_vecPositionKeys.size(), m_data->m_vecPositions.size());
    for (size_t i = 0; i < n; ++i) {
        const CPositionDetailPtr& position = m_data->m_vecPositions[i];
        if (!position || !position->m_accountInfo) continue;
        m_mAccountPositions[position->m_accountInfo->getKey()][m_data->m_vecPositionKeys[i]] = position;
    }
    recountPositions();
}

void PortfolioWrapper::save() {
    YV_LOG_INFO(boost::format("save portfolio, m_saveKey: %1%.") % m_saveKey);
    bson::BSONObj document;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_data) return;
        // A record past the document size limit throws here; the stored document stays as it was.
        try {
            bson::BSONObjBuilder builder(SAVE_BUFFER_BYTES);
            m_data->appendElements(builder);
            document = builder.obj();
        } catch (const std::exception& e) {
            YV_LOG_ERROR(boost::format("save portfolio, m_saveKey: %1% not written: %2%") % m_saveKey % e.what());
            return;
        }
    }
    persist::CPersistService::instance()->asyncWriteData(TRADE_DATA_TABLE, m_saveKey, document, false);
}

void PortfolioWrapper::deleteRedis() {
    YV_LOG_INFO(boost::format("delete portfolio, m_saveKey: %1%.") % m_saveKey);
    persist::CPersistService::instance()->removeData(TRADE_DATA_TABLE, m_saveKey);
}

void PortfolioWrapper::init() {
    DataCenterPtr dataCenter = coreDataCenter();
    if (!dataCenter || !m_data) return;
    if (CAccountDataPtr global = dataCenter->getGlobalData()) global->updateData(m_data, false);
}

void PortfolioWrapper::destroy() {
    DataCenterPtr dataCenter = coreDataCenter();
    if (dataCenter && m_data)
        if (CAccountDataPtr global = dataCenter->getGlobalData()) global->removeData(m_data);
    persist::CPersistService::instance()->removeData(TRADE_DATA_TABLE, m_saveKey);
}

std::vector<std::string> PortfolioWrapper::onDeal(boost::shared_ptr<CDealDetail> deal) {
    std::vector<std::string> changedKeys;
    if (!deal || !deal->m_accountInfo || !m_data) {
        YV_LOG_WARN(boost::format("PortfolioWrapper::onDeal %1% : no deal, account or record, skipped") % m_saveKey);
        return changedKeys;
    }
    const std::string dealKey = CPortfolioHelper::dealKey(*deal);
    auto appliedBefore = [&]() {
        const CDealDetailPtr* seen = keyedFind(m_data->m_vecDealKeys, m_data->m_vecDeals, dealKey);
        return seen && *seen && (*seen)->m_strTradeDate == deal->m_strTradeDate;
    };
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (appliedBefore()) return changedKeys;
    }

    const std::string accountKey = deal->m_accountInfo->getKey();
    DataCenterPtr dataCenter = coreDataCenter();
    CAccountDataPtr store = dataCenter ? dataCenter->getAccount(accountKey) : CAccountDataPtr();
    CalculatorPtr calculator = coreCalculator();
    IPrimitivePtr gateway = coreGateway();
    boost::shared_ptr<PositionCalculator> engine = calculator ? calculator->getPositionCalculator()
                                                              : boost::shared_ptr<PositionCalculator>();
    if (!store || !engine || !gateway) {
        YV_LOG_WARN(boost::format("PortfolioWrapper::onDeal %1% : no store of %2%, position engine or gateway; "
                                  "deal %3% skipped") %
                    m_saveKey % accountKey % dealKey);
        return changedKeys;
    }
    boost::shared_ptr<CInstrumentFee> fee = store->getInstrumentFee(deal->m_strExchangeID, deal->m_strInstrumentID);
    boost::shared_ptr<CPriceData> price =
        gateway->queryQuote(deal->m_accountInfo->m_nPlatformId, deal->m_strExchangeID, deal->m_strInstrumentID);
    boost::shared_ptr<CCalcInfo> calcInfo = store->getCalcInfo();

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (appliedBefore()) return changedKeys;
    PositionCalculator::PositionMap& positions = m_mAccountPositions[accountKey];
    double firstAmount = 0.0;
    double secondAmount = 0.0;
    PositionCalculator::ChangedPositions changed;
    // No account store: the portfolio's positions stay apart from the account's holdings.
    engine->doCalcPositionByDeal(positions, deal, deal->m_nVolume, price, fee, calcInfo, firstAmount, secondAmount,
                                 changed, CAccountDataPtr());
    m_data->m_dAmount += firstAmount;
    m_data->m_dAmount += secondAmount;
    for (const auto& entry : changed) {
        const CPositionDetailPtr& position = entry.first;
        if (!position) continue;
        position->m_nCanUseVolume = std::min(position->m_nCanUseVolume, position->m_nVolume);
        position->m_nFrozenVolume = 0;
        const std::string key = position->getKey();
        keyedSet(m_data->m_vecPositionKeys, m_data->m_vecPositions, key, position);
        positions[key] = position;
        changedKeys.push_back(key);
        if (position->m_strTradingDay.empty()) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "onDeal, PositionKey: %s with NULL TradingDay.",
                      key.c_str());
            position->m_strTradingDay = position->m_strOpenDate;
        }
    }
    keyedSet(m_data->m_vecDealKeys, m_data->m_vecDeals, dealKey, deal);
    recountPositions();
    return changedKeys;
}

void PortfolioWrapper::onCommand(CommandPtr command) {
    if (!command) {
        YV_LOG_WARN(boost::format("PortfolioWrapper::onCommand %1% : no instruction, skipped") % m_saveKey);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_data && !command->m_strPortfolioText.empty() && m_data->m_strPortfolioText.empty())
        m_data->m_strPortfolioText = command->m_strPortfolioText;
    const bool completed = DataHelper::isCommandCompleted(static_cast<EOrderCommandStatus>(command->m_eStatus));
    auto it = m_mCommands.find(command->m_nID);
    if (it != m_mCommands.end()) {
        if (completed)
            m_mCommands.erase(it);
        else
            it->second = command;
    } else if (!completed) {
        m_mCommands[command->m_nID] = command;
    }
    if (isFinalStatus(command->m_eStatus)) m_mCloseCommands.erase(command->m_nID);
}

bool PortfolioWrapper::checkCommand(CommandPtr command, std::string& error) {
    if (!command) {
        YV_LOG_WARN(boost::format("PortfolioWrapper::checkCommand %1% : no instruction, passed") % m_saveKey);
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!isClose(command)) return true;
    for (const auto& entry : m_mCommands) {
        if (isClose(entry.second)) {
            error = "投资组合检测失败, 有正在运行的指令";
            return false;
        }
    }
    for (const auto& entry : m_mCloseCommands) {
        const COrderCommand& other = *entry.second.first;
        if (other.m_nWorkFlowID == command->m_nWorkFlowID && other.m_strPortfolioDate == command->m_strPortfolioDate &&
            other.m_nPortfolioId == command->m_nPortfolioId) {
            error = "投资组合检测失败, 有正在交易的平仓指令";
            return false;
        }
    }
    if (!checkCommandVolume(command)) {
        error = "投资组合检测失败, 平仓量大于持仓量";
        return false;
    }
    if (error == TEST_RUN) return true;
    IPrimitivePtr gateway = coreGateway();
    const int32_t now = static_cast<int32_t>(gateway ? gateway->getCurrentTime() : 0);
    m_mCloseCommands.emplace(command->m_nID, std::make_pair(command, now));
    return true;
}

bool PortfolioWrapper::isClose(const CommandPtr& command) {
    if (!command) return false;
    for (const CCodeOrderParamPtr& param : command->m_stockParams)
        if (param && !isOpening(param->m_eOperationType)) return true;
    return false;
}

bool PortfolioWrapper::checkCommandVolume(const CommandPtr& command) {
    YV_LOG_INFO(boost::format("PortfolioWrapper::checkCommandVolume, COrderCommand.m_nID: %1%.") % command->m_nID);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::map<std::string, std::pair<int, int64_t> > requested;
    for (const CCodeOrderParamPtr& param : command->m_stockParams) {
        if (!param) continue;
        const std::string market = param->m_stock ? param->m_stock->m_strExchangeID : std::string();
        const std::string code = param->m_stock ? param->m_stock->m_strInstrumentID : std::string();
        const std::string key = genAccountStockKey(param->m_account, market, code);
        auto it = requested.find(key);
        if (it == requested.end())
            requested.emplace(key, std::make_pair(param->m_eOperationType, static_cast<int64_t>(param->m_nNum)));
        else
            it->second.second += param->m_nNum;
    }
    if (m_data) {
        const size_t n = std::min(m_data->m_vecPositionKeys.size(), m_data->m_vecPositions.size());
        for (size_t i = 0; i < n; ++i) {
            const CPositionDetailPtr& position = m_data->m_vecPositions[i];
            if (!position) continue;
            auto it = requested.find(
                genAccountStockKey(position->m_accountInfo, position->m_strExchangeID, position->m_strInstrumentID));
            if (it == requested.end()) continue;
            const int opened = position->m_orderTag ? position->m_orderTag->m_eOperationType : OPT_NONE;
            if (isCanClose(position->m_bIsToday, static_cast<EOperationType>(opened),
                           static_cast<EOperationType>(it->second.first)))
                it->second.second -= position->m_nVolume;
        }
    }
    for (const auto& entry : requested)
        if (entry.second.second > 0) return false;
    return true;
}

bool PortfolioWrapper::isCanClose(bool positionIsToday, EOperationType positionOperation,
                                  EOperationType commandOperation) {
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
              "PortfolioWrapper::isCanClose: pIsToday: %d, pOperationType: %d, mOperationType: %d.",
              positionIsToday ? 1 : 0, static_cast<int>(positionOperation), static_cast<int>(commandOperation));
    switch (positionOperation) {
        case OPT_OPEN_LONG:
            return commandOperation == (positionIsToday ? OPT_CLOSE_LONG_TODAY : OPT_CLOSE_LONG_HISTORY) ||
                   commandOperation == OPT_CLOSE_LONG_TODAY_FIRST || commandOperation == OPT_CLOSE_LONG_HISTORY_FIRST;
        case OPT_OPEN_SHORT:
            return commandOperation == (positionIsToday ? OPT_CLOSE_SHORT_TODAY : OPT_CLOSE_SHORT_HISTORY) ||
                   commandOperation == OPT_CLOSE_SHORT_TODAY_FIRST || commandOperation == OPT_CLOSE_SHORT_HISTORY_FIRST;
        case OPT_BUY:
            return commandOperation == OPT_SELL;
        case OPT_CLOSE_SHORT:
            return commandOperation == OPT_CLOSE_LONG;
        default:
            return false;
    }
}

std::string PortfolioWrapper::genAccountStockKey(const boost::shared_ptr<CAccountInfo>& account,
                                                 const std::string& market, const std::string& code) {
    std::ostringstream key;
    if (account) account->toStream(key);
    key << KEY_SPLITTER << market << KEY_SPLITTER << code;
    return key.str();
}

int PortfolioWrapper::getPosition() const {
    const int64_t total = m_positionTotal.load();
    return static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, total)));
}

bool PortfolioWrapper::onAccountInitilized(boost::shared_ptr<CAccountData> store) {
    if (!store) {
        YV_LOG_WARN(boost::format("PortfolioWrapper::onAccountInitilized %1% : no account store, skipped") % m_saveKey);
        return false;
    }
    boost::shared_ptr<CAccountDetail> detail = store->getAccountDetail();
    boost::shared_ptr<CAccountInfo> info = store->getAccountInfo();
    if (!detail || !info) return false;
    std::map<std::string, IDataPtr> positions;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_mAccountPositions.find(info->getKey());
        if (it != m_mAccountPositions.end()) positions = it->second;
    }
    IPrimitivePtr gateway = coreGateway();
    bool changed = false;
    for (const auto& entry : positions) {
        CPositionDetailPtr position = boost::dynamic_pointer_cast<CPositionDetail>(entry.second);
        if (!position || position->m_strTradingDay == detail->m_strTradingDay) continue;
        const int platform = position->m_accountInfo ? position->m_accountInfo->m_nPlatformId : info->m_nPlatformId;
        boost::shared_ptr<CPriceData> price =
            gateway ? gateway->queryQuote(platform, position->m_strExchangeID, position->m_strInstrumentID)
                    : boost::shared_ptr<CPriceData>();
        boost::shared_ptr<CInstrumentFee> fee =
            store->getInstrumentFee(position->m_strExchangeID, position->m_strInstrumentID);
        boost::shared_ptr<CCalcInfo> calcInfo = store->getCalcInfo();
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        position->m_strTradingDay = detail->m_strTradingDay;
        position->m_bIsToday = false;
        position->m_nFrozenVolume = 0;
        position->m_nCanUseVolume = position->m_nVolume;
        position->m_nOnRoadVolume = 0;
        position->m_nYesterdayVolume = position->m_nVolume;
        CPositionDetailHelper::refresh(*position, price, fee, calcInfo);
        changed = true;
    }
    return changed;
}

size_t PortfolioWrapper::runningCommands() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_mCommands.size();
}

size_t PortfolioWrapper::checkedCloseCommands() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_mCloseCommands.size();
}

}  // namespace zavodurez
