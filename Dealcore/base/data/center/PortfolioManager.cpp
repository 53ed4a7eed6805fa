/*
 * Keeps the portfolios in a map by (date, id), stores them through the persistence service and
 * publishes their changes by signals. Deals and command states are the two ways in: each finds its
 * portfolio or creates it through addGroup, hands the event to the wrapper and signals the result.
 * The counts by product, the portfolios awaiting approval and the removal entries go with the map
 * and share m_mutex, while a wrapper's record is guarded by its own lockData. init restores the
 * stored state that later events build on, and onTimer re-arms itself to drop portfolios of
 * earlier days that hold no position.
 */
#include "Dealcore/ZwConstants.h"

#include "Dealcore/base/data/center/PortfolioManager.h"

#include <stdint.h>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/PortfolioWrapper.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CPortfolio.h"
#include "recstore/records/CPortfolioIncrement.h"
#include "recstore/records/CPortfolioIncrementDeal.h"
#include "recstore/records/CPortfolioIncrementPosition.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/KeyedList.h"
#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StrandTimer.h"
#include "toolbox/StringUtil.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {

namespace {

const int TIMER_SECONDS = 3600;
// These names only label log lines; nothing is looked up by them.
const char* const ON_DEAL = "zavodurez::PortfolioManager::onDeal";
const char* const ON_COMMAND_STATUS = "zavodurez::PortfolioManager::onCommandStatus";
const char* const REMOVE_PORTFOLIO = "zavodurez::PortfolioManager::removePortfolio";
const char* const ON_TRADE_DATE_CHANGE = "zavodurez::PortfolioManager::onTradeDateChange";
const char* const CHECK_PERSIST_DATA = "zavodurez::PortfolioManager::checkPersistData";
const char REMOVAL_SEPARATOR = '&';

// INT_MAX (the unset marker) and -1 name no portfolio.
bool namesNoPortfolio(int portfolioId) { return portfolioId == INVALID_INT || portfolioId == -1; }

// Portfolio 7 of day D becomes "D&7". This text is also the stored form: init compares it with a
// bare day, isRemove tests it for equality and checkPortfolioNumByDate cuts it at the separator,
// so a new format would no longer match the entries already stored.
std::string removalEntry(const std::string& date, int portfolioId) {
    return date + REMOVAL_SEPARATOR + std::to_string(portfolioId);
}

persist::CPersistService* persistence() { return persist::CPersistService::instance(); }

// The figures of the record; the caller holds the wrapper's lock.
CPortfolioIncrementPtr figuresOf(const CPortfolio& record) {
    // A copy, so that the increment can be signalled after the lock is released.
    CPortfolioIncrementPtr increment = boost::make_shared<CPortfolioIncrement>();
    increment->m_nPortfolioId = record.m_nPortfolioId;
    increment->m_dAmount = record.m_dAmount;
    increment->m_nProductId = record.m_nProductId;
    increment->m_eTradeType = record.m_eTradeType;
    increment->m_strPortfolioDate = record.m_strPortfolioDate;
    increment->m_eZwHedgeType = record.m_eZwHedgeType;
    increment->m_nWorkflowId = record.m_nWorkflowId;
    increment->m_nStartTime = record.m_nStartTime;
    // An empty text is not copied, which leaves the increment's own default in place.
    if (!record.m_strPortfolioText.empty()) increment->m_strPortfolioText = record.m_strPortfolioText;
    return increment;
}

// Fills only the three fields that tell which portfolio an increment belongs to; the caller adds
// the deals or positions.
template <class Increment>
boost::shared_ptr<Increment> identityOf(const CPortfolio& record) {
    boost::shared_ptr<Increment> increment = boost::make_shared<Increment>();
    increment->m_nPortfolioId = record.m_nPortfolioId;
    increment->m_strPortfolioDate = record.m_strPortfolioDate;
    increment->m_nProductId = record.m_nProductId;
    return increment;
}

}  // namespace

PortfolioManager::PortfolioManager()
    : m_strKeyPrefix("portfolio"), m_strand(net::RPCEngine::instance()->getDisPatcherStrand()) {}

PortfolioManager::~PortfolioManager() {
    m_groupsByProduct.clear();
    m_strand.reset();
    m_vRemovePortfolio.clear();
    m_mApproving.clear();
    m_mGroups.clear();
}

// Restores the portfolios and the removal entries, then runs one rollover. The table is read
// before the lock is taken. The lock is recursive, so enterGroup and onTradeDateChange can take it
// again underneath.
void PortfolioManager::init() {
    const std::map<std::string, bson::BSONObj> documents =
        persistence()->readAllData(TRADE_DATA_TABLE, m_strKeyPrefix + ".*");
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The wrappers first, then their records, then the table's entries: what the hourly
    // rollover reads of each portfolio (its entry, its wrapper) lies together, not between the
    // records' many allocations.
    std::vector<PortfolioWrapperPtr> wrappers;
    wrappers.reserve(documents.size());
    for (const auto& entry : documents) wrappers.push_back(boost::make_shared<PortfolioWrapper>(entry.first));
    size_t next = 0;
    // This second pass meets the documents in the same map order as the first, so next pairs each
    // wrapper with its own document.
    for (const auto& entry : documents) wrappers[next++]->load(entry.second);
    for (const PortfolioWrapperPtr& wrapper : wrappers) {
        // The key is taken from the loaded record and not from the table key, so load has to come
        // first.
        const CPortfolioPtr record = wrapper->getData();
        // The first key of one (date, id) stays.
        enterGroup(PortfolioKey(record->m_strPortfolioDate, record->m_nPortfolioId), wrapper);
    }

    const bson::BSONObj removed = persistence()->readData(TRADE_DATA_TABLE, REMOVE_PORTFOLIO_KEY);
    m_vRemovePortfolio.clear();
    const bson::BSONElement content = removed.getField("content");
    // An element that is not a string becomes an empty entry, which the filter below drops as soon
    // as a trade day is known.
    if (content.type() == bson::Array)
        for (const bson::BSONElement& item : content.Array())
            m_vRemovePortfolio.push_back(item.type() == bson::String ? item.String() : std::string());
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "PortfolioManager::init, m_vRemovePortfolio size: %d.",
              static_cast<int>(m_vRemovePortfolio.size()));

    DealcorePtr core = Dealcore::instance();
    DataCenterPtr dataCenter = core ? core->getDataCenter() : DataCenterPtr();
    // With no data centre the day is empty. No text compares below an empty one, so every removal
    // entry is kept and the rollover ends at once.
    const std::string tradeDay = dataCenter ? dataCenter->getMaxTradeDay() : std::string();
    // The entries of earlier days go; "D&N" compares above D, so the day's own stay.
    std::vector<std::string> kept;
    for (const std::string& entry : m_vRemovePortfolio)
        if (!(entry < tradeDay)) kept.push_back(entry);
    // This trims the list in memory only; the stored document keeps the old entries until
    // saveRemove next writes the whole list.
    m_vRemovePortfolio.swap(kept);
    onTradeDateChange(tradeDay);
}

// The only place that adds to the map, so the count by product rises exactly when a key was really
// entered. A key already present returns false and changes neither.
bool PortfolioManager::enterGroup(const PortfolioKey& key, const PortfolioWrapperPtr& wrapper) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_mGroups.emplace(key, wrapper).second) return false;
    ++m_groupsByProduct[wrapper->getData()->m_nProductId];
    return true;
}

// Counterpart of enterGroup. The record must still carry the product it was entered with, or
// another product's count would fall. A count that reaches 0 is dropped, and the returned iterator
// lets a caller go on walking the map.
PortfolioManager::Groups::iterator PortfolioManager::eraseGroup(Groups::iterator it) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto product = m_groupsByProduct.find(it->second->getData()->m_nProductId);
    if (product != m_groupsByProduct.end() && --product->second <= 0) m_groupsByProduct.erase(product);
    return m_mGroups.erase(it);
}

// The shared pointer keeps the wrapper usable after the lock is released, even if the portfolio is
// erased in the meantime.
PortfolioWrapperPtr PortfolioManager::findGroup(const PortfolioKey& key) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_mGroups.find(key);
    return it == m_mGroups.end() ? PortfolioWrapperPtr() : it->second;
}

// Saves a new portfolio and then enters it. The save key starts with the same prefix that init
// uses in its search pattern, so the portfolio is found again after a restart.
PortfolioWrapperPtr PortfolioManager::addGroup(CPortfolioPtr record, const char* operation) {
    const std::string saveKey = m_strKeyPrefix + KEY_SPLITTER + record->getKey();
    PortfolioWrapperPtr wrapper = boost::make_shared<PortfolioWrapper>(saveKey);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, create position group %s", operation, saveKey.c_str());
    wrapper->setData(record);
    wrapper->save();
    const PortfolioKey key(record->m_strPortfolioDate, record->m_nPortfolioId);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    enterGroup(key, wrapper);
    // If another thread entered the same key first, enterGroup refused this wrapper and the lookup
    // yields the other one. Callers must therefore go on with the returned wrapper.
    return m_mGroups.find(key)->second;
}

void PortfolioManager::sendIncrement(const PortfolioWrapperPtr& wrapper, const char* operation) {
    CPortfolioIncrementPtr increment;
    {
        // The data lock covers only the copying; the slots of the signal run after it is released.
        std::unique_lock<std::recursive_mutex> data = wrapper->lockData();
        increment = figuresOf(*wrapper->getData());
    }
    sigPortfolioIncrement(increment->m_nProductId, increment);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, updatePortfolioIncrement %s", operation,
              increment->getKey().c_str());
}

// Books a deal on the portfolio its order tag names and returns the wrapper, or an empty pointer
// when the deal is skipped. With notify false the saving and signalling are left to the caller,
// which lets onDeals do them once per portfolio.
PortfolioWrapperPtr PortfolioManager::onDeal(boost::shared_ptr<CDealDetail> deal, bool notify) {
    if (!deal || !deal->m_orderTag || namesNoPortfolio(deal->m_orderTag->m_nPortfolioId)) return PortfolioWrapperPtr();
    const CZwOrderTag& tag = *deal->m_orderTag;
    // Without this test a late deal would create a removed portfolio anew.
    if (isRemove(tag.m_strPortfolioDate, tag.m_nPortfolioId)) return PortfolioWrapperPtr();

    PortfolioWrapperPtr wrapper = findGroup(PortfolioKey(tag.m_strPortfolioDate, tag.m_nPortfolioId));
    if (!wrapper) {
        CPortfolioPtr record = boost::make_shared<CPortfolio>();
        record->m_nPortfolioId = tag.m_nPortfolioId;
        record->m_strPortfolioDate = tag.m_strPortfolioDate;
        record->m_nProductId = tag.m_nFundProductID;
        record->m_eTradeType = tag.m_eTraderType;
        record->m_eZwHedgeType = tag.m_eZwHedgeType;
        // A deal can arrive before any command of its portfolio, so the clock supplies the start
        // time here. No workflow id is set; onCommandStatus fills an unset one in later.
        record->m_nStartTime = static_cast<int>(utils::currentSeconds());
        wrapper = addGroup(record, ON_DEAL);
    }
    // Returns the keys of the positions the deal changed, which select what the position increment
    // below carries.
    const std::vector<std::string> changed = wrapper->onDeal(deal);
    if (!notify) return wrapper;

    wrapper->save();
    CPortfolioIncrementPtr figures;
    boost::shared_ptr<CPortfolioIncrementDeal> deals;
    boost::shared_ptr<CPortfolioIncrementPosition> positions;
    {
        // All increments are built in one hold of the data lock, so they describe the same state
        // of the record. The signals follow once it is released.
        std::unique_lock<std::recursive_mutex> data = wrapper->lockData();
        const CPortfolio& record = *wrapper->getData();
        figures = figuresOf(record);
        deals = identityOf<CPortfolioIncrementDeal>(record);
        deals->m_vecDeals.push_back(deal);
        if (!changed.empty()) {
            positions = identityOf<CPortfolioIncrementPosition>(record);
            // A key with no position in the record is passed over.
            for (const std::string& key : changed)
                if (const CPositionDetailPtr* position =
                        keyedFind(record.m_vecPositionKeys, record.m_vecPositions, key))
                    positions->m_vecPositions.push_back(*position);
        }
    }
    const std::string figuresKey = figures->getKey();
    // Subscribers get the figures first, then the deal, then the changed positions if there are
    // any.
    sigPortfolioIncrement(figures->m_nProductId, figures);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, updatePortfolioIncrement %s", ON_DEAL,
              figuresKey.c_str());
    sigPortfolioIncrement(deals->m_nProductId, deals);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, updatePortfolioIncrement %s deal %s", ON_DEAL,
              figuresKey.c_str(), deal->getKey().c_str());
    if (positions) {
        for (const std::string& key : changed)
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, updatePortfolioIncrement %s deal %s", ON_DEAL,
                      figuresKey.c_str(), key.c_str());
        sigPortfolioIncrement(positions->m_nProductId, positions);
    }
    return wrapper;
}

// A lone deal goes out as increments, several deals as whole records. Three deals, two for one
// portfolio and one for another, give two saves and two signals. An empty vector does nothing.
void PortfolioManager::onDeals(const std::vector<boost::shared_ptr<CDealDetail> >& deals) {
    if (deals.size() == 1) {
        onDeal(deals.front(), true);
        return;
    }
    std::map<std::string, PortfolioWrapperPtr> touched;
    // A portfolio hit by several deals is entered once, since emplace leaves an existing key
    // alone.
    for (const boost::shared_ptr<CDealDetail>& deal : deals)
        if (PortfolioWrapperPtr wrapper = onDeal(deal, false)) touched.emplace(wrapper->getData()->getKey(), wrapper);
    for (const auto& entry : touched) {
        entry.second->save();
        sigPortfolio(entry.second->getData());
    }
}

// Follows a command through its states. While a portfolio is unknown, a waiting command only
// reserves a place in m_mApproving; the portfolio itself is created once a command for it has
// reached the running state or a later one other than canceled.
void PortfolioManager::onCommandStatus(boost::shared_ptr<COrderCommand> command) {
    if (!command || namesNoPortfolio(command->m_nPortfolioId)) return;
    const std::string& date = command->m_strPortfolioDate;
    const int id = command->m_nPortfolioId;
    if (isRemove(date, id)) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "%s, Portfolio %s_%d is removed", ON_COMMAND_STATUS,
                  date.c_str(), id);
        // A removed portfolio is not brought back. A command still waiting or pending under its id
        // only has the stored id counter checked, so that the counter does not lag behind the ids
        // in use.
        if (command->m_eStatus == COMMAND_WAITING || command->m_eStatus == COMMAND_PENDING) {
            int counter = id;
            checkPersistData(date, counter);
        }
        return;
    }

    const PortfolioKey key(date, id);
    PortfolioWrapperPtr wrapper;
    {
        // Lookup and approval table are handled under one lock, so checkCommand cannot count
        // between the two steps.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_mGroups.find(key);
        if (it != m_mGroups.end()) {
            wrapper = it->second;
        } else {
            if (command->m_eStatus == COMMAND_WAITING) {
                if (m_mApproving.count(key))
                    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                              "%s, Portfolio %s_%d already in m_mApproving with m_nProductID %d", ON_COMMAND_STATUS,
                              date.c_str(), id, command->m_nProductID);
                // The value is the product, which checkCommand compares when it counts a product's
                // reserved places.
                m_mApproving[key] = command->m_nProductID;
            }
            // The place is given up on running and on every later state, canceled included, so a
            // command that is refused frees it too.
            if (command->m_eStatus >= COMMAND_RUNNING) m_mApproving.erase(key);
            // Nothing is created for a canceled command or for one that is not yet running.
            if (command->m_eStatus == COMMAND_CANCELED || command->m_eStatus < COMMAND_RUNNING) return;
        }
    }
    if (!wrapper) {
        CPortfolioPtr record = boost::make_shared<CPortfolio>();
        record->m_nPortfolioId = id;
        record->m_strPortfolioDate = date;
        record->m_nProductId = command->m_nProductID;
        record->m_eTradeType = command->m_eTradeType;
        record->m_eZwHedgeType = command->m_eZwHedgeType;
        record->m_nWorkflowId = command->m_nWorkFlowID;
        record->m_nStartTime = command->m_startTime;
        if (!command->m_strPortfolioText.empty()) record->m_strPortfolioText = command->m_strPortfolioText;
        // The lock is free here, so another thread may create the same portfolio first; addGroup
        // then returns that one.
        wrapper = addGroup(record, ON_COMMAND_STATUS);
    }

    bool adoptWorkflow = false;
    {
        std::unique_lock<std::recursive_mutex> data = wrapper->lockData();
        CPortfolio& record = *wrapper->getData();
        // Only an unset workflow id is filled in, so the first command that brings one decides.
        // The flag carries the result out of the block, and the save runs without the data lock.
        if (record.m_nWorkflowId == INVALID_INT && command->m_nWorkFlowID != INVALID_INT) {
            record.m_nWorkflowId = command->m_nWorkFlowID;
            adoptWorkflow = true;
        }
    }
    if (adoptWorkflow) wrapper->save();
    wrapper->onCommand(command);
    sendIncrement(wrapper, ON_COMMAND_STATUS);
}

// Tells each portfolio of the store and publishes those whose wrapper reports true. The signals go
// out with m_mutex held; it is recursive, so a slot on this thread can still query the manager.
void PortfolioManager::onAccountInitilized(boost::shared_ptr<CAccountData> store) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& entry : m_mGroups)
        if (entry.second->onAccountInitilized(store)) sigPortfolio(entry.second->getData());
}

// Decides whether a command may go ahead and gives the reason in error when it may not. An empty
// command, one without a portfolio id and one without the portfolio flag pass untested. Both
// limits come before the lookup, so they also apply to a command whose portfolio already exists.
bool PortfolioManager::checkCommand(boost::shared_ptr<COrderCommand> command, int globalMax, int productMax,
                                    std::string& error) {
    if (!command || command->m_nPortfolioId == INVALID_INT || !command->m_bPortfolioFlag) return true;
    PortfolioWrapperPtr wrapper;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Portfolios awaiting approval count like existing ones, so several waiting commands
        // cannot together exceed the limit.
        const size_t total = m_mGroups.size() + m_mApproving.size();
        // Reaching the limit already refuses: with a limit of 10, a total of 9 passes and 10 does
        // not. The cast turns a negative limit into a very large one.
        if (!(total < static_cast<unsigned int>(globalMax))) {
            error = "创建投资组合失败, 超出全局投资组合数目最大限制 " + std::to_string(globalMax) + " !";
            return false;
        }
        // Counts down the places left for the product. A limit of 5 with 3 portfolios held and 1
        // awaiting approval leaves 1 and passes; a second one awaiting approval leaves 0 and is
        // refused.
        int64_t rest = productMax;
        auto product = m_groupsByProduct.find(command->m_nProductID);
        if (product != m_groupsByProduct.end()) rest -= product->second;
        for (const auto& entry : m_mApproving)
            if (entry.second == command->m_nProductID) --rest;
        if (rest <= 0) {
            error = "创建投资组合失败, 超出产品投资组合数目最大限制 " + std::to_string(productMax) + " !";
            return false;
        }
        auto it = m_mGroups.find(PortfolioKey(command->m_strPortfolioDate, command->m_nPortfolioId));
        // A portfolio not yet known has nothing further to test; for a known one the wrapper
        // decides, after the manager's lock is released.
        if (it == m_mGroups.end()) return true;
        wrapper = it->second;
    }
    return wrapper->checkCommand(command, error);
}

// Returns true also when the portfolio was removed before, so a repeated call is harmless; false
// means that no such portfolio is held.
bool PortfolioManager::removePortfolio(int portfolioId, std::string portfolioDate) {
    if (isRemove(portfolioDate, portfolioId)) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "portfolio %s_%d is already removed.",
                  portfolioDate.c_str(), portfolioId);
        return true;
    }
    CPortfolioIncrementPtr increment;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_mGroups.begin();
        for (; it != m_mGroups.end(); ++it) {
            const CPortfolioPtr record = it->second->getData();
            if (record->m_nPortfolioId == portfolioId && record->m_strPortfolioDate == portfolioDate) break;
        }
        if (it == m_mGroups.end()) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "can not find portfolio for id: %d, date: %s.",
                      portfolioId, portfolioDate.c_str());
            return false;
        }
        it->second->deleteRedis();
        {
            std::unique_lock<std::recursive_mutex> data = it->second->lockData();
            // The figures are taken before the erase, because the signal below still needs the
            // product and the identity.
            increment = figuresOf(*it->second->getData());
        }
        // The start time of -1 and the text mark this increment as a removal for the subscribers.
        increment->m_nStartTime = -1;
        increment->m_strPortfolioText = "removed";
        // Erasing and listing share one hold of the lock, so whoever takes it sees either the
        // portfolio or its removal entry, never neither.
        eraseGroup(it);
        saveRemove(portfolioDate, portfolioId);
    }
    sigPortfolioIncrement(increment->m_nProductId, increment);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, removePortfolio %s", REMOVE_PORTFOLIO,
              increment->getKey().c_str());
    return true;
}

// Appends the entry and writes the whole list again, as the document is stored in one piece under
// a single key.
void PortfolioManager::saveRemove(std::string date, int portfolioId) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_vRemovePortfolio.push_back(removalEntry(date, portfolioId));
    bson::BSONObjBuilder document;
    bson::BSONArrayBuilder content(document.subarrayStart("content"));
    for (const std::string& entry : m_vRemovePortfolio) content.append(entry);
    // The array has to be closed before the enclosing document is finished.
    content.done();
    persistence()->writeData(TRADE_DATA_TABLE, REMOVE_PORTFOLIO_KEY, document.obj(), false);
}

// Compares whole entries, so the entry "D&70" does not make portfolio 7 of day D count as removed.
bool PortfolioManager::isRemove(std::string date, int portfolioId) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string entry = removalEntry(date, portfolioId);
    for (const std::string& removed : m_vRemovePortfolio)
        if (removed == entry) return true;
    return false;
}

// Counts the portfolios held for a date plus those removed from it: 4 held and 2 removed give 6. A
// removal therefore does not lower the number. Portfolios awaiting approval are not included.
int PortfolioManager::checkPortfolioNumByDate(const std::string& date) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int count = 0;
    for (const auto& entry : m_mGroups)
        if (entry.first.first == date) ++count;
    for (const std::string& removed : m_vRemovePortfolio)
        if (removed.substr(0, removed.find(REMOVAL_SEPARATOR)) == date) ++count;
    return count;
}

// Raises the stored id counter when it lies below the number of portfolios of the date. Without a
// stored document it starts from the given date and 0. The document is written back even when the
// number stays as it was.
void PortfolioManager::checkPersistData(const std::string& date, int& /*portfolioId*/) {
    const bson::BSONObj stored = persistence()->readData(TRADE_DATA_TABLE, PORTFOLIO_ID_COUNTER_KEY);
    std::string currentDay = date;
    int storedId = 0;
    if (!stored.isEmpty()) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "%s, get %s from portfolioId_redis", CHECK_PERSIST_DATA,
                  stored.jsonString().c_str());
        const bson::BSONElement day = stored.getField("curTradingDay");
        currentDay = day.type() == bson::String ? day.String() : std::string();
        // A field that is missing or not a number gives the lowest int, which lies below any
        // count, so the next step always replaces it.
        const bson::BSONElement id = stored.getField("portfolioId");
        // A wider number is cut to its low 32 bits.
        storedId = id.isNumber() ? static_cast<int>(static_cast<uint32_t>(id.numberLong())) : INT32_MIN;
    }
    const int inUse = checkPortfolioNumByDate(date);
    // With 5 in use, a stored 3 becomes 6 while a stored 5 stays.
    if (inUse > storedId) storedId = inUse + 1;
    bson::BSONObjBuilder document;
    document.append("curTradingDay", currentDay);
    document.append("portfolioId", storedId);
    persistence()->writeData(TRADE_DATA_TABLE, PORTFOLIO_ID_COUNTER_KEY, document.obj(), false);
}

// Drops the portfolios dated before the new day that no longer hold a position. One that still
// does is kept and tested again at the next call, so calling this repeatedly for the same day is
// fine.
void PortfolioManager::onTradeDateChange(const std::string& newTradeDay) {
    YV_LOG_INFO(boost::format("%1% to newTradeDate %2%, checkout timeout portfolio") % ON_TRADE_DATE_CHANGE %
                newTradeDay);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The keys hold the records' dates in order: the walk ends at the first portfolio of the day.
    for (auto it = m_mGroups.begin(); it != m_mGroups.end() && it->first.first < newTradeDay;) {
        if (it->second->getPosition() <= 0) {
            // This pointer keeps the record alive for the log line after destroy.
            const CPortfolioPtr record = it->second->getData();
            it->second->destroy();
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, remove position group %d, %s,  now date %s",
                      ON_TRADE_DATE_CHANGE, record->m_nPortfolioId, record->m_strPortfolioDate.c_str(),
                      newTradeDay.c_str());
            // Goes on from the iterator that eraseGroup returns, since the erased one is no longer
            // valid.
            it = eraseGroup(it);
        } else {
            ++it;
        }
    }
}

// Runs one rollover and arms the next. init does not start the cycle; it takes one call from
// outside, after which each run schedules its successor.
void PortfolioManager::onTimer(const boost::system::error_code& error) {
    // At process exit the root object is gone: nothing to roll and nobody to re-arm for.
    DealcorePtr core = Dealcore::instance();
    if (!core) return;
    if (!m_strand) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN,
                  "PortfolioManager::onTimer, no dispatcher strand: the hourly rollover is not armed");
        return;
    }
    // An error skips the rollover of this round but not the re-arming, so one failed wait does not
    // end the cycle.
    if (!error)
        if (DataCenterPtr dataCenter = core->getDataCenter()) onTradeDateChange(dataCenter->getMaxTradeDay());
    // The handler is bound to a plain this and holds no ownership, so the manager has to outlive a
    // pending wait.
    utils::async_wait_seconds(m_strand, TIMER_SECONDS,
                              boost::bind(&PortfolioManager::onTimer, this, boost::placeholders::_1));
}

// The map is copied but the wrappers are shared with the manager, so reading their records still
// calls for lockData.
PortfolioManager::Groups PortfolioManager::getGroupsData() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_mGroups;
}

// A copy of the reserved places, each (date, id) with its product.
std::map<PortfolioManager::PortfolioKey, int> PortfolioManager::getApproving() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_mApproving;
}

std::vector<std::string> PortfolioManager::getRemoved() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_vRemovePortfolio;
}

}  // namespace zavodurez
