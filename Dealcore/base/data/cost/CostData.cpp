/*
 * Keeps a running cost (total, per unit, volume) per market and code of an account, folds deals
 * into it and writes the result into the position that carries the cost. Deals come as a batch
 * from the account's records, or singly with a position that already includes them; recorded trade
 * keys keep the batch from counting a deal again. A base holds the cost before the date's first
 * folded deal, so clearIDs can have the trades folded afresh. Changes wait in a buffer until
 * flushBuff queues them. Where the mutexes nest, the order is m_buffMutex, m_dataMutex,
 * m_dateMutex.
 */
#include "Dealcore/base/data/cost/CostData.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCostDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COpenPriceAdjustItem.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

const char* const CostData::PERSIST_TABLE = TRADE_DATA_TABLE;
// Stands in the key wherever genPersistKey gets an empty date, so the cost hash and the trade keys
// keep one key across days.
const char* const CostData::ANY_DATE = "99999999";

namespace {

typedef boost::shared_lock<boost::shared_mutex> ReadLock;
typedef boost::unique_lock<boost::shared_mutex> WriteLock;

// These names are parts of persisted keys and fields: changing one leaves the data already saved
// under the old name unread.
const char* const COST_NAME = "newcost";
const char* const IDS_SUFFIX = "ids";
const char* const BASE_NAME = "newcostbase";
// Field of the cost hash that holds the two dates instead of a cost; readCostFields must treat it
// apart from the instrument fields.
const char* const DEAL_FIELD = "deal";
const int DOC_BUFFER_BYTES = 512;

// Position that carries an instrument's cost: speculation, long, no trade id, no side.
const int COST_HEDGE_FLAG = HEDGE_SPECULATION;
// With the hedge and side flags this forms the key findPosition looks up; a position filed with
// other flags gets no cost written by it.
const int COST_DIRECTION = ENTRUST_BUY;
const int COST_SIDE_FLAG = SIDE_LONG;

// Sets the figures to real zeros, so that sums can start from them without a test for unset
// values.
CCostDetailPtr zeroCost(const std::string& exchangeId, const std::string& code) {
    CCostDetailPtr c(new CCostDetail);
    c->m_strExchangeID = exchangeId;
    c->m_strInstrumentID = code;
    c->m_dTotalCost = 0.0;
    c->m_dSingleCost = 0.0;
    c->m_nVolume = 0;
    return c;
}

// An independent record: stored costs are shared with their holders, so folding works on a copy
// and reaches them only through storeCost. The argument must not be null.
CCostDetailPtr copyOf(const CCostDetailPtr& c) { return boost::dynamic_pointer_cast<CCostDetail>(c->copy()); }

// A cost field never set counts as nothing spent yet.
double costOrZero(double v) { return isUnsetValue(v) ? 0.0 : v; }

// Folds deals, oldest first, into the cost: buys add their amount, sells keep the share of the
// total that the remaining volume bears; standard bonds carry no cost, reverse repos keep it.
void foldDeals(CCostDetail& c, const std::vector<IDataPtr>& deals) {
    // Example: a buy of 100 for 1000 gives total 1000 and single 10; a sell of 40 leaves 60, total
    // 1000 * 60 / 100 = 600, single still 10. The sell's own amount plays no part.
    for (size_t i = 0; i < deals.size(); ++i) {
        const CDealDetail& d = static_cast<const CDealDetail&>(*deals[i]);
        c.m_dTotalCost = costOrZero(c.m_dTotalCost);
        // Only the cost is zeroed here; the volume of a standard bond is not followed.
        if (isStandardBondCode(d.m_strExchangeID, d.m_strInstrumentID)) {
            c.m_dTotalCost = 0.0;
            c.m_dSingleCost = 0.0;
        } else if (d.m_nOffsetFlag == OFFSET_OPEN) {
            // The volume goes first, because the single cost divides by the volume after the deal.
            c.m_nVolume += d.m_nVolume;
            c.m_dTotalCost += d.m_dTradeAmount;
            c.m_dSingleCost = c.m_nVolume == 0 ? 0.0 : c.m_dTotalCost / c.m_nVolume;
        } else if (d.m_nOffsetFlag == OFFSET_CLOSE) {
            c.m_nVolume -= d.m_nVolume;
            if (!isReverseRepoCode(d.m_strExchangeID, d.m_strInstrumentID)) {
                // The volume is already reduced, so left + d.m_nVolume is the volume before the
                // sell. It is tested for zero because it is the divisor below: selling 100 from a
                // volume of 0 gives left = -100 and a sum of 0.
                int left = c.m_nVolume;
                if (left == 0 || left + d.m_nVolume == 0) {
                    c.m_dTotalCost = 0.0;
                    c.m_dSingleCost = 0.0;
                } else {
                    c.m_dTotalCost = c.m_dTotalCost * left / (left + d.m_nVolume);
                    c.m_dSingleCost = c.m_dTotalCost / left;
                }
            }
        }
    }
}

// The exchange is part of the key, so equal trade ids on two exchanges count as two trades.
std::string tradeKeyOf(const CDealDetail& d) { return d.m_strExchangeID + d.m_strTradeID; }

// Market and code are not in the document: they are the name of the hash field. The three names
// here must match those readCostFields looks up.
bson::BSONObj costDoc(const CCostDetail& c) {
    bson::BSONObjBuilder b(DOC_BUFFER_BYTES);
    b.append("singleCost", c.m_dSingleCost);
    b.append("totalCost", c.m_dTotalCost);
    b.append("volume", c.m_nVolume);
    return b.obj();
}

// Reads up to maxDigits digits from position `at` and leaves `at` on the first character not
// taken. False when there is no digit there; a shorter run passes, so "9:05:07" is a readable
// time.
bool readDigits(const std::string& s, std::string::size_type& at, int maxDigits, long long& out) {
    int n = 0;
    out = 0;
    while (at < s.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s[at]))) {
        out = out * 10 + (s[at] - '0');
        ++at;
        ++n;
    }
    return n > 0;
}

}  // namespace

CostData::CostData() : m_bRefold(false), m_bInited(false) {}

// The first call for an account creates and loads its costs; later calls keep them and ignore the
// date. Each call then folds the account's deals that are not counted yet.
void CostData::initFor(const boost::shared_ptr<CAccountData>& store, const std::string& date) {
    boost::shared_ptr<CostData> costs = store->getCostData();
    if (!costs) {
        costs = boost::make_shared<CostData>();
        store->setCostData(costs);
        costs->initCostData(store, date);
    }
    costs->calcCostByDeal(store);
}

// Works once per object: a second call, or one without an account, returns false and changes
// nothing. The result does not tell whether loadCost found or read anything.
bool CostData::initCostData(const boost::shared_ptr<CAccountData>& account, const std::string& date) {
    if (m_bInited || !account) return false;
    m_accountInfo = account->getAccountInfo();
    m_bInited = true;
    // The date must be set before loadCost, which compares the saved date with it to decide
    // whether the saved trade keys and bases still apply.
    setDate(date, false);
    loadCost();
    return true;
}

// The save variant records the date of the last marked save and takes only the date mutex, as
// readCostFields needs: it calls this while loadCost holds m_dataMutex. The other variant sets the
// trade date and locks the data too, so it must not be called with m_dataMutex held.
void CostData::setDate(const std::string& date, bool save) {
    if (save) {
        WriteLock lock(m_dateMutex);
        m_strSaveDate = date;
        return;
    }
    // Data before date, the order readCostFields also follows under loadCost; the reverse here
    // could deadlock with it.
    WriteLock dataLock(m_dataMutex);
    WriteLock lock(m_dateMutex);
    // Bases hold for the trades of one date: a new date folds its trades onto the current costs.
    if (date != m_strDate) m_base.clear();
    m_strDate = date;
}

std::string CostData::getDate(bool save) {
    ReadLock lock(m_dateMutex);
    return save ? m_strSaveDate : m_strDate;
}

// Joins date, account key and name with KEY_SPLITTER; an empty date is replaced by ANY_DATE.
std::string CostData::genPersistKey(const std::string& date, const std::string& accountKey, const std::string& name) {
    return (date.empty() ? std::string(ANY_DATE) : date) + KEY_SPLITTER + accountKey + KEY_SPLITTER + name;
}

std::string CostData::getKey(const boost::shared_ptr<CAccountInfo>& account) {
    return genPersistKey("", account ? account->getKey() : std::string(), COST_NAME);
}

std::string CostData::getTradeIdKey(const boost::shared_ptr<CAccountInfo>& account) {
    return getKey(account) + IDS_SUFFIX;
}

std::string CostData::getBaseKey(const boost::shared_ptr<CAccountInfo>& account, const std::string& date) {
    // A dated key: bases hold for the trades of one day only.
    return genPersistKey(date, account ? account->getKey() : std::string(), BASE_NAME);
}

std::string CostData::accountKey() const { return m_accountInfo ? m_accountInfo->getKey() : std::string(); }

// --- trade keys ---

bool CostData::isCalclated(const std::string& tradeKey) {
    ReadLock lock(m_dateMutex);
    return m_ids.count(tradeKey) != 0;
}

void CostData::addID(const std::string& tradeKey) {
    WriteLock lock(m_dateMutex);
    m_ids.insert(tradeKey);
}

// Forgets the counted trades and asks for a refold. Both happen under one lock, so the next batch
// cannot see an empty set without the flag and add the day's trades to a cost that already holds
// them.
bool CostData::clearIDs() {
    WriteLock lock(m_dateMutex);
    m_ids.clear();
    m_bRefold = true;
    return true;
}

// Reads and clears the flag in one step, so one clearIDs leads to one refold.
bool CostData::takeRefold() {
    WriteLock lock(m_dateMutex);
    bool refold = m_bRefold;
    m_bRefold = false;
    return refold;
}

// Replaces the keys in memory with the persisted set; keys added since the last save are dropped.
bool CostData::loadIDs() {
    WriteLock lock(m_dateMutex);
    m_ids.clear();
    std::string key = getTradeIdKey(m_accountInfo);
    persist::CPersistService::instance()->readSetStrDatas(key, m_ids, PERSIST_TABLE);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "load ids %s , size %d", key.c_str(),
              static_cast<int>(m_ids.size()));
    return true;
}

std::set<std::string> CostData::getIDs() { return m_ids; }

// --- costs ---

CCostDetailPtr CostData::getCostDetail(const std::string& exchangeId, const std::string& code) {
    ReadLock lock(m_dataMutex);
    CostMap::const_iterator it = m_data.find(CCostDetail::genKey(exchangeId, code));
    if (it != m_data.end() && it->second) return it->second;
    return zeroCost(exchangeId, code);
}

// The first record of a key is stored as passed, so the caller's object becomes the shared one.
// Callers go on with the returned record, because the passed one may only have lent its figures.
CCostDetailPtr CostData::storeCost(const CCostDetailPtr& figures) {
    WriteLock lock(m_dataMutex);
    CCostDetailPtr& stored = m_data[figures->getKey()];
    if (!stored) {
        stored = figures;
        return stored;
    }
    // Holders of the record see the new figures: it is changed in place, never replaced.
    IData::Lock recordLock(stored);
    stored->m_dTotalCost = figures->m_dTotalCost;
    stored->m_dSingleCost = figures->m_dSingleCost;
    stored->m_nVolume = figures->m_nVolume;
    return stored;
}

// The instrument's deals whose trade keys are already counted, oldest first: the ones a refold
// would run over the base.
std::vector<IDataPtr> CostData::foldedDeals(const boost::shared_ptr<CAccountData>& account,
                                            const std::string& exchangeId, const std::string& code) {
    // The account's lock is held while its deal records are walked; isCalclated takes the date
    // mutex inside it.
    std::vector<IDataPtr> list;
    CAccountData::Lock lock(account);
    for (const auto& entry : account->viewMapData(CDealDetail::TYPE_ID)) {
        CDealDetailPtr d = boost::dynamic_pointer_cast<CDealDetail>(entry.second);
        if (!d || !isSameMarket(d->m_strExchangeID, exchangeId) || d->m_strInstrumentID != code) continue;
        if (!hasCosts(brokerTypeOf(*d)) || !isCalclated(tradeKeyOf(*d))) continue;
        list.push_back(d);
    }
    std::stable_sort(list.begin(), list.end(), &CostData::cmp);
    return list;
}

// Moves the base so that folding the counted trades over it gives the fixed cost. Example: the fix
// is 200 units, total 2400, and the day bought 100 for 1000, then sold 100. The base volume is
// 200; a start of 0 folds to 666.67 and the ratio is 2/3, so the base total is (2400 - 666.67) /
// (2/3) = 2600. Check: (2600 + 1000) * 200 / 300 = 2400.
void CostData::moveBase(const boost::shared_ptr<CAccountData>& account, const CCostDetail& fixed) {
    const std::string key = fixed.getKey();
    CCostDetailPtr base;
    {
        ReadLock lock(m_dataMutex);
        CostMap::const_iterator it = m_base.find(key);
        if (it == m_base.end() || !it->second) return;  // no trade folded yet: the fix is the base
        base = copyOf(it->second);
    }
    const std::vector<IDataPtr> deals = account ? foldedDeals(account, fixed.m_strExchangeID, fixed.m_strInstrumentID)
                                                : std::vector<IDataPtr>();
    // The fold is affine in the starting total: result = ratio * start + added. Solve for the
    // start that folds into the fixed figures.
    CCostDetailPtr probe = zeroCost(fixed.m_strExchangeID, fixed.m_strInstrumentID);
    // Run from zero, the probe's volume is the net change of the trades; taking it from the fixed
    // volume gives the volume before them.
    foldDeals(*probe, deals);
    base->m_nVolume = fixed.m_nVolume - probe->m_nVolume;
    // Both runs need the real starting volume, since the share a sell keeps depends on it. Their
    // difference is the ratio, and the run from 0 is the added part.
    CCostDetailPtr fromZero = copyOf(base), fromOne = copyOf(base);
    fromZero->m_dTotalCost = 0.0;
    fromOne->m_dTotalCost = 1.0;
    foldDeals(*fromZero, deals);
    foldDeals(*fromOne, deals);
    const double ratio = fromOne->m_dTotalCost - fromZero->m_dTotalCost;
    if (!isPositive(ratio)) {
        // The day's trades closed the instrument out: no base folds into the fix.
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "CostData::fixSingleCost %s base of %s kept",
                  accountKey().c_str(), key.c_str());
        return;
    }
    base->m_dTotalCost = (fixed.m_dTotalCost - fromZero->m_dTotalCost) / ratio;
    base->m_dSingleCost = base->m_nVolume == 0 ? 0.0 : base->m_dTotalCost / base->m_nVolume;
    // The solving above ran on copies without the lock; it is taken again only to put the result
    // in.
    WriteLock lock(m_dataMutex);
    m_base[key] = base;
}

// Sets cost and base to the same figures, so a refold starts from them. The base is a copy,
// because storeCost changes the stored record in place and would otherwise move the base too.
void CostData::updateCost(const CCostDetailPtr& cost) {
    if (!cost) return;
    WriteLock lock(m_dataMutex);
    m_data[cost->getKey()] = cost;
    m_base[cost->getKey()] = copyOf(cost);
}

// The first call for an instrument wins until the date changes. It must come before storeCost for
// the deal, or the base would already contain that deal and a refold would count it twice.
void CostData::keepBase(const std::string& costKey) {
    WriteLock lock(m_dataMutex);
    if (m_base.count(costKey)) return;
    CostMap::const_iterator it = m_data.find(costKey);
    if (it != m_data.end() && it->second) {
        m_base[costKey] = copyOf(it->second);
    } else {
        // No cost yet: the instrument starts from zero, with market and code taken back out of the
        // key.
        std::vector<std::string> parts = utils::splitString(costKey, KEY_SPLITTER);
        m_base[costKey] = zeroCost(parts.front(), parts.back());
    }
}

// A refold starts from the base, other folds from the current cost, which also serves when a
// refold finds no base. The result is a copy, so unfinished figures are not seen by holders of the
// stored record.
CCostDetailPtr CostData::foldStart(const std::string& exchangeId, const std::string& code, bool refold) {
    std::string key = CCostDetail::genKey(exchangeId, code);
    if (refold) {
        ReadLock lock(m_dataMutex);
        CostMap::const_iterator it = m_base.find(key);
        if (it != m_base.end()) return copyOf(it->second);
    }
    return copyOf(getCostDetail(exchangeId, code));
}

// One entry per instrument: several changes between two saves are written once, with the latest
// figures.
void CostData::appendToBuff(const CCostDetailPtr& cost) {
    if (!cost) return;
    WriteLock lock(m_buffMutex);
    m_buff[cost->getKey()] = cost;
}

void CostData::clearBuff() {
    WriteLock lock(m_buffMutex);
    m_buff.clear();
}

// Reads both hashes: loadCost passes the cost hash with withDeal true, and the call below passes
// the base hash with false, which also stops the recursion. Runs with m_dataMutex held for
// writing, so nothing called here may take that mutex.
void CostData::readCostFields(const std::map<std::string, bson::BSONObj>& fields, CostMap& into, bool withDeal) {
    for (std::map<std::string, bson::BSONObj>::const_iterator it = fields.begin(); it != fields.end(); ++it) {
        const std::string& name = it->first;
        const bson::BSONObj& doc = it->second;
        if (name == DEAL_FIELD) {
            if (!withDeal) continue;
            std::string date = doc.hasField("date") ? doc.getStringField("date") : "";
            std::string saveDate = doc.hasField("saveDate") ? doc.getStringField("saveDate") : "";
            setDate(saveDate, true);
            // Trade keys and bases belong to one trade date; a new day folds its trades afresh.
            if (date == getDate(false)) {
                loadIDs();
                std::map<std::string, bson::BSONObj> bases;
                persist::CPersistService::instance()->readHashDatas(getBaseKey(m_accountInfo, date), bases,
                                                                    PERSIST_TABLE, false);
                readCostFields(bases, m_base, false);
            } else if (!date.empty()) {
                // The saved date's bases are of no further use: keep one base hash per account.
                persist::CPersistService::instance()->removeData(PERSIST_TABLE, getBaseKey(m_accountInfo, date));
            }
            continue;
        }
        std::vector<std::string> parts = utils::splitString(name, KEY_SPLITTER);
        // Without both market and code the field cannot name an instrument and is passed over.
        if (parts.size() < 2) continue;
        CCostDetailPtr c = zeroCost(parts.front(), parts.back());
        // A figure that is missing or not a number stays at the zero set by zeroCost.
        if (doc["totalCost"].isNumber()) c->m_dTotalCost = doc["totalCost"].numberDouble();
        if (doc["singleCost"].isNumber()) c->m_dSingleCost = doc["singleCost"].numberDouble();
        if (doc["volume"].isNumber()) c->m_nVolume = doc["volume"].numberInt();
        if (withDeal)
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "%s, %s, %s, %f, %f, %d", getKey(m_accountInfo).c_str(),
                      c->m_strExchangeID.c_str(), c->m_strInstrumentID.c_str(), c->m_dTotalCost, c->m_dSingleCost,
                      c->m_nVolume);
        // insert keeps an entry that is already in the map: a loaded figure does not overwrite one
        // in memory.
        into.insert(std::make_pair(name, c));
    }
}

// Returns false without reading when there is no account or isSuperAccount refuses it; the costs
// then start empty. True says that the read was made, not that it found fields.
bool CostData::loadCost() {
    if (!m_accountInfo || !DataHelper::isSuperAccount(m_accountInfo)) return false;
    std::map<std::string, bson::BSONObj> fields;
    persist::CPersistService::instance()->readHashDatas(getKey(m_accountInfo), fields, PERSIST_TABLE, false);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "load position cost from redis, account: %s|%s , size %d",
              m_accountInfo->m_strAccountId.c_str(), m_accountInfo->m_strSubAccountId.c_str(),
              static_cast<int>(fields.size()));
    WriteLock lock(m_dataMutex);
    readCostFields(fields, m_data, true);
    return true;
}

// Queues costs, bases and trade keys as documents built under the locks. With markSaved the save
// date becomes the current trade date first, so the "deal" field written below already carries it.
bool CostData::flushBuff(bool markSaved) {
    if (markSaved) setDate(getDate(false), true);
    // Held to the end: a cost appended between the copying and the clear would otherwise be
    // dropped unsaved.
    WriteLock buffLock(m_buffMutex);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "flushBuff size %d", static_cast<int>(m_buff.size()));
    std::vector<std::string> names;
    std::vector<bson::BSONObj> values;
    {
        // Buffered records are the stored ones, which folds change in place.
        ReadLock dataLock(m_dataMutex);
        for (CostMap::const_iterator it = m_buff.begin(); it != m_buff.end(); ++it) {
            IData::Lock recordLock(it->second);
            names.push_back(it->first);
            values.push_back(costDoc(*it->second));
        }
    }
    std::string date = getDate(false);
    bson::BSONObjBuilder deal(DOC_BUFFER_BYTES);
    deal.append("date", date);
    deal.append("saveDate", getDate(true));
    // Added even when the buffer is empty, so each flush writes the dates.
    names.push_back(DEAL_FIELD);
    values.push_back(deal.obj());

    std::vector<std::string> baseNames;
    std::vector<bson::BSONObj> baseValues;
    {
        // All bases are written, not just those of buffered costs, under the key of the current
        // trade date.
        ReadLock dataLock(m_dataMutex);
        for (CostMap::const_iterator it = m_base.begin(); it != m_base.end(); ++it) {
            baseNames.push_back(it->first);
            baseValues.push_back(costDoc(*it->second));
        }
    }

    persist::CPersistService* store = persist::CPersistService::instance();
    // The writes are a chain: once one is refused, the later ones are not tried. Those already
    // queued are simply queued again by the next save.
    bool queued = store->asyncWriteHashDatas(getKey(m_accountInfo), names, values, false, PERSIST_TABLE, false);
    if (queued && !baseNames.empty())
        queued = store->asyncWriteHashDatas(getBaseKey(m_accountInfo, date), baseNames, baseValues, false,
                                            PERSIST_TABLE, false);
    {
        ReadLock dateLock(m_dateMutex);
        if (queued) queued = store->asyncWriteSetStrDatas(getTradeIdKey(m_accountInfo), m_ids, PERSIST_TABLE);
    }
    // A refused write keeps the buffer for the next save.
    if (!queued) return false;
    m_buff.clear();
    return true;
}

// --- positions ---

CPositionDetailPtr CostData::findPosition(const boost::shared_ptr<CAccountData>& account,
                                          const std::string& exchangeId, const std::string& code) {
    // The key contains the current trade date, so the position is found only when it is filed
    // under that date. No account, no entry or a record of another type gives null.
    if (!account) return CPositionDetailPtr();
    std::string key = CPositionDetail::genKey(account->getAccountInfo(), exchangeId, code, COST_HEDGE_FLAG,
                                              COST_DIRECTION, getDate(false), "", "", COST_SIDE_FLAG);
    CAccountData::Lock lock(account);
    CAccountData::RecordsView positions = account->viewMapData(CPositionDetail::TYPE_ID);
    CAccountData::RecordMap::const_iterator it = positions.find(key);
    if (it == positions.end()) return CPositionDetailPtr();
    return boost::dynamic_pointer_cast<CPositionDetail>(it->second);
}

// The figures are set before updateData, and the instrument's statics are updated after it, so
// both work with the new cost. The position must not be null.
void CostData::writeIntoPosition(const boost::shared_ptr<CAccountData>& account, const CPositionDetailPtr& position,
                                 double totalCost, double singleCost) {
    position->m_dTotalCost = totalCost;
    position->m_dSingleCost = singleCost;
    account->updateData(position, false);
    PositionCalculator().updatePositionStatics(account, position->m_strExchangeID, position->m_strInstrumentID,
                                               true);
}

// Fills only the two cost fields from the stored cost; an instrument without one gives zeros. The
// position is not handed to the account here.
bool CostData::getCost(const CPositionDetailPtr& position) {
    if (!position) return false;
    CCostDetailPtr c = getCostDetail(position->m_strExchangeID, position->m_strInstrumentID);
    position->m_dTotalCost = c->m_dTotalCost;
    position->m_dSingleCost = c->m_dSingleCost;
    return true;
}

// True does not mean that a position was written: without one under the current date nothing
// changes.
bool CostData::updataPosition(const boost::shared_ptr<CAccountData>& account, const std::string& exchangeId,
                              const std::string& code) {
    CCostDetailPtr c = getCostDetail(exchangeId, code);
    CPositionDetailPtr p = findPosition(account, exchangeId, code);
    if (p) writeIntoPosition(account, p, c->m_dTotalCost, c->m_dSingleCost);
    return true;
}

void CostData::refreshPosotion(const boost::shared_ptr<CAccountData>& account) {
    std::vector<CCostDetailPtr> costs;
    {
        // Only the pointers are collected under the lock; findPosition then takes the account's
        // lock without it. calcCostByDeal locks the account first and the costs after, so nesting
        // them the other way here could deadlock.
        ReadLock lock(m_dataMutex);
        for (CostMap::const_iterator it = m_data.begin(); it != m_data.end(); ++it)
            if (it->second) costs.push_back(it->second);
    }
    // Positions are applied without our locks: their subscribers may read the costs.
    for (size_t i = 0; i < costs.size(); ++i) {
        CPositionDetailPtr p = findPosition(account, costs[i]->m_strExchangeID, costs[i]->m_strInstrumentID);
        if (p) writeIntoPosition(account, p, costs[i]->m_dTotalCost, costs[i]->m_dSingleCost);
    }
}

// Sets a given unit price as the instrument's cost. The item's volume is only checked for being
// set; the total uses the position's volume, or the stored cost's when there is no position. Price
// 12 with a position of 200 gives a total of 2400.
bool CostData::fixSingleCost(const boost::shared_ptr<CAccountData>& account, const COpenPriceAdjustItem& item) {
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, " CostData::fixSingleCost %s : code : %s %s, num : %d, %f",
              accountKey().c_str(), item.m_strExchangeID.c_str(), item.m_strInstrumentID.c_str(), item.m_nVolume,
              item.m_dSingleCost);
    if (item.m_dSingleCost == INVALID_DOUBLE || item.m_nVolume == INVALID_INT) return false;
    std::string key = CCostDetail::genKey(item.m_strExchangeID, item.m_strInstrumentID);
    bool stored;
    {
        ReadLock lock(m_dataMutex);
        stored = m_data.count(key) != 0;
    }
    CPositionDetailPtr p = findPosition(account, item.m_strExchangeID, item.m_strInstrumentID);
    // Without a position there must be a stored cost to carry the price into the next save.
    if (!p && !stored) return false;
    // A copy, so that holders of the stored cost see the figures change together in storeCost.
    CCostDetailPtr c = copyOf(getCostDetail(item.m_strExchangeID, item.m_strInstrumentID));
    c->m_dSingleCost = item.m_dSingleCost;
    if (p) c->m_nVolume = p->m_nVolume;
    c->m_dTotalCost = c->m_dSingleCost * c->m_nVolume;
    if (p) writeIntoPosition(account, p, c->m_dTotalCost, c->m_dSingleCost);
    c = storeCost(c);
    // A later refold starts from the base: it moves so that the day's trades fold into the fix.
    moveBase(account, *c);
    appendToBuff(c);
    if (p)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "CostData::fixSingleCost %s after single %f, total %f",
                  accountKey().c_str(), p->m_dSingleCost, p->m_dTotalCost);
    return true;
}

// --- folding deals ---

bool CostData::hasCosts(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_NEEQ ||
           brokerType == BROKER_TYPE_HGT;
}

// Microseconds since midnight, or -1 when the text is not h:m:s with an optional fraction.
// "09:30:00.5" gives 34200 s and a fraction of 5, filled up to six digits as 500000: 34200500000.
// Second 60 is accepted; a seventh fraction digit or other trailing text is refused.
long long CostData::parseTradeTime(const std::string& text) {
    std::string::size_type at = 0;
    long long h, m, s;
    if (!readDigits(text, at, 2, h) || at >= text.size() || text[at++] != ':') return -1;
    if (!readDigits(text, at, 2, m) || at >= text.size() || text[at++] != ':') return -1;
    if (!readDigits(text, at, 2, s)) return -1;
    if (h > 23 || m > 59 || s > 60) return -1;
    long long micros = 0;
    if (at < text.size()) {
        if (text[at++] != '.') return -1;
        std::string::size_type from = at;
        long long frac;
        if (!readDigits(text, at, 6, frac) || at != text.size()) return -1;
        for (std::string::size_type n = at - from; n < 6; ++n) frac *= 10;
        micros = frac;
    }
    return ((h * 60 + m) * 60 + s) * 1000000LL + micros;
}

// Unreadable times count as the latest, so those deals fold last. They compare equal to each
// other, and the stable sort keeps them in the order of the records.
bool CostData::cmp(const IDataPtr& a, const IDataPtr& b) {
    CDealDetailPtr da = boost::dynamic_pointer_cast<CDealDetail>(a);
    CDealDetailPtr db = boost::dynamic_pointer_cast<CDealDetail>(b);
    long long ta = da ? parseTradeTime(da->m_strTradeTime) : -1;
    long long tb = db ? parseTradeTime(db->m_strTradeTime) : -1;
    if (ta < 0) ta = LLONG_MAX;
    if (tb < 0) tb = LLONG_MAX;
    return ta < tb;
}

// Folds all deals not counted yet, one group per market and code. After clearIDs no deal counts as
// folded, so the day's deals run again from the bases. Returns true even without an account; the
// refold request is then left for a later call.
bool CostData::calcCostByDeal(const boost::shared_ptr<CAccountData>& account) {
    if (!account) return true;
    // Held for the whole run; findPosition locks the account again inside it. The cost mutexes are
    // taken after this one.
    CAccountData::Lock lock(account);
    bool refold = takeRefold();

    // By market and code: one cost per instrument of a market.
    std::map<std::string, std::vector<IDataPtr> > groups;
    CAccountData::RecordsView deals = account->viewMapData(CDealDetail::TYPE_ID);
    for (CAccountData::RecordMap::const_iterator it = deals.begin(); it != deals.end(); ++it) {
        CDealDetailPtr d = boost::dynamic_pointer_cast<CDealDetail>(it->second);
        if (!d || isCalclated(tradeKeyOf(*d))) continue;
        if (!hasCosts(brokerTypeOf(*d))) continue;
        groups[CCostDetail::genKey(d->m_strExchangeID, d->m_strInstrumentID)].push_back(d);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "calcCostByDeal   %s", it->first.c_str());
    }

    for (std::map<std::string, std::vector<IDataPtr> >::iterator g = groups.begin(); g != groups.end(); ++g) {
        std::vector<IDataPtr>& list = g->second;
        CDealDetailPtr first = boost::static_pointer_cast<CDealDetail>(list.front());
        const std::string exchangeId = first->m_strExchangeID;
        const std::string code = first->m_strInstrumentID;
        std::stable_sort(list.begin(), list.end(), &CostData::cmp);

        // The start is copied and the base kept before storeCost changes the stored record. On a
        // refold the base exists already and keepBase leaves it alone.
        CCostDetailPtr c = foldStart(exchangeId, code, refold);
        keepBase(g->first);
        foldDeals(*c, list);
        // Recorded so that the next batch skips these deals.
        for (size_t i = 0; i < list.size(); ++i) addID(tradeKeyOf(static_cast<const CDealDetail&>(*list[i])));
        c = storeCost(c);
        appendToBuff(c);

        CPositionDetailPtr p = findPosition(account, exchangeId, code);
        if (!p) continue;
        // A reverse repo is costed at its position's market value instead of the folded total:
        // value 10000 on 100 units gives single 100. The buffer already holds the stored record,
        // so the save picks up the change without a second append.
        if (isReverseRepoCode(p->m_strExchangeID, p->m_strInstrumentID) && !isUnsetValue(p->m_dMarketValue)) {
            CCostDetailPtr valued = copyOf(c);
            valued->m_dTotalCost = p->m_dMarketValue;
            valued->m_dSingleCost = p->m_nVolume == 0 ? 0.0 : valued->m_dTotalCost / p->m_nVolume;
            c = storeCost(valued);
        }
        bool bond = isStandardBondCode(p->m_strExchangeID, p->m_strInstrumentID);
        writeIntoPosition(account, p, bond ? 0.0 : c->m_dTotalCost, bond ? 0.0 : c->m_dSingleCost);
    }
    return true;
}

// Applies one deal to a position whose volume already includes it, then stores the position's cost
// as the instrument's cost. The false returns before the cost is worked out leave the position's
// cost as it was.
bool CostData::calcCostByDeal(const boost::shared_ptr<CAccountData>& account, const CDealDetailPtr& deal,
                              const CPositionDetailPtr& position) {
    if (!deal || !position || !deal->m_accountInfo) return false;
    const int brokerType = brokerTypeOf(*deal);
    if (!hasCosts(brokerType)) return false;
    CPositionDetail& p = *position;
    const bool stockConnect = brokerType == BROKER_TYPE_HGT;
    const bool bond = isStandardBondCode(p.m_strExchangeID, p.m_strInstrumentID);
    const bool repo = isReverseRepoCode(p.m_strExchangeID, p.m_strInstrumentID);
    const bool buy = deal->m_nOffsetFlag == OFFSET_OPEN;
    const bool sell = deal->m_nOffsetFlag == OFFSET_CLOSE;
    // The rate is looked up only where the amount enters the total. Bonds, reverse repo sells and
    // sells that empty the position do without it, so a missing rate does not stop them.
    if (!bond && stockConnect && (buy || (sell && p.m_nVolume != 0 && !repo))) {
        CDealDetailHelper::getDealRate(deal);
        // Without a rate the amount cannot be valued; better no fold than a ruined cost.
        if (isUnsetValue(deal->m_dExchangeRate)) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "calcCostByDeal no exchange rate %s",
                      deal->getKey().c_str());
            return false;
        }
    }
    // May be an unset value for the cases that skipped the lookup; they do not use it.
    const double rate = stockConnect ? deal->m_dExchangeRate : 1.0;
    double total = costOrZero(p.m_dTotalCost);
    if (bond) {
        p.m_dTotalCost = 0.0;
        p.m_dSingleCost = 0.0;
    } else if (buy) {
        p.m_dTotalCost = total + deal->m_dTradeAmount * rate;
        p.m_dSingleCost = p.m_nVolume == 0 ? 0.0 : p.m_dTotalCost / p.m_nVolume;
    } else if (sell) {
        // The volume after the sell. Total 1000 on 100, sell 40: left is 60 and the total 1000 *
        // 60 / 100 = 600. A stock connect sell takes off its proceeds instead: total 1000 on 100,
        // 50 sold for 500 at rate 0.9 leaves 550, or 11 a unit.
        const int left = p.m_nVolume;
        if (left == 0) {
            p.m_dTotalCost = 0.0;
            p.m_dSingleCost = 0.0;
        } else {
            if (repo)
                p.m_dTotalCost = isUnsetValue(p.m_dMarketValue) ? total : p.m_dMarketValue;
            else if (stockConnect)
                p.m_dTotalCost = total - deal->m_dTradeAmount * rate;
            else
                p.m_dTotalCost = left + deal->m_nVolume == 0 ? 0.0 : total * left / (left + deal->m_nVolume);
            p.m_dSingleCost = p.m_dTotalCost / left;
        }
    }
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "calcCostByDeal %s %s %s total %f single %f",
              account && account->getAccountInfo() ? account->getAccountInfo()->getKey().c_str() : "",
              p.m_strExchangeID.c_str(), p.m_strInstrumentID.c_str(), p.m_dTotalCost, p.m_dSingleCost);

    CostDataPtr store = account ? account->getCostData() : CostDataPtr();
    // The position has its new cost by now; false here says that it was not stored, buffered or
    // counted as folded.
    if (!store) return false;
    // The date first: a new date starts new bases, and this deal's base is the cost before it.
    // A deal without a trade date says nothing of the day: the date and the bases stay.
    if (!deal->m_strTradeDate.empty()) store->setDate(deal->m_strTradeDate, false);
    // Before storeCost, so that the base is the cost without this deal.
    store->keepBase(CCostDetail::genKey(p.m_strExchangeID, p.m_strInstrumentID));
    CCostDetailPtr c = zeroCost(p.m_strExchangeID, p.m_strInstrumentID);
    c->m_dSingleCost = p.m_dSingleCost;
    c->m_dTotalCost = p.m_dTotalCost;
    c->m_nVolume = p.m_nVolume;
    // Recorded so that a later batch does not fold this deal again over the cost stored here.
    store->addID(tradeKeyOf(*deal));
    store->appendToBuff(store->storeCost(c));
    return true;
}

}  // namespace zavodurez
