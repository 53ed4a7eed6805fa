#pragma once
// CostData: the position costs of one account (volume, total and unit cost per market and
// code), the trade keys already folded in, the changed costs waiting for the next save, and the
// cost of each instrument as it stood before the folded-in trades touched it (its base), so that
// a refold after clearIDs starts from that base instead of adding the trades a second time.
//
// Threads: no thread of its own. Any thread may call; the member fold holds the account store's
// CAccountData::Lock. m_dataMutex guards m_data and m_base, m_buffMutex m_buff, m_dateMutex the
// dates, m_ids and m_bRefold. Nesting, always in this order: m_dataMutex, then m_dateMutex;
// m_buffMutex, then m_dataMutex, then m_dateMutex (shared); a stored record's own IData::Lock
// innermost, taken while its figures change or are saved. Position write-backs and statistics
// run with none of these held.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"

namespace zavodurez {

class CAccountData;
class CAccountInfo;
class CCostDetail;
class CDealDetail;
class CPositionDetail;
class COpenPriceAdjustItem;

class DEALCORE_EXPORT CostData {
public:
    typedef std::map<std::string, boost::shared_ptr<CCostDetail> > CostMap;

    // Table of every persisted cost value.
    static const char* const PERSIST_TABLE;
    // Date part of keys that hold for every day.
    static const char* const ANY_DATE;

    CostData();

    // The store's position costs: made and loaded on first use (kept in the store), then the
    // store's deals folded into them. Takes no store lock itself.
    static void initFor(const boost::shared_ptr<CAccountData>& store, const std::string& date);

    // Once only: keeps the account, sets the trade date and loads the stored costs; false (and
    // nothing else) on a second call.
    bool initCostData(const boost::shared_ptr<CAccountData>& account, const std::string& date);
    // save true: the save date, else the trade date; a changed trade date drops the bases, so the
    // new date's trades fold onto the costs as they stand.
    void setDate(const std::string& date, bool save);
    std::string getDate(bool save);

    // date ____ accountKey ____ name; an empty date becomes ANY_DATE.
    static std::string genPersistKey(const std::string& date, const std::string& accountKey, const std::string& name);
    // The cost hash key and the trade-id set key of an account ("" account key when null).
    static std::string getKey(const boost::shared_ptr<CAccountInfo>& account);
    static std::string getTradeIdKey(const boost::shared_ptr<CAccountInfo>& account);
    // Key of the bases saved for one trade date.
    static std::string getBaseKey(const boost::shared_ptr<CAccountInfo>& account, const std::string& date);

    // --- trade keys: exchange id immediately followed by the trade id ---
    bool isCalclated(const std::string& tradeKey);
    void addID(const std::string& tradeKey);
    // Empties the trade keys; the next member calcCostByDeal starts each instrument it folds
    // from its base. The persisted set changes with the next save.
    bool clearIDs();
    bool loadIDs();
    std::set<std::string> getIDs();

    // --- costs ---
    // The stored record, or a zero record (not stored) for an unknown instrument. Never null.
    // The stored record is shared: folds and fixSingleCost change it in place (under its
    // IData::Lock), so a holder sees their figures.
    boost::shared_ptr<CCostDetail> getCostDetail(const std::string& exchangeId, const std::string& code);
    // Stores a cost set from outside; it is also the base on which a later refold adds the
    // account's trades. Null does nothing.
    void updateCost(const boost::shared_ptr<CCostDetail>& cost);
    // Buffers the record for the next save; must not be null.
    void appendToBuff(const boost::shared_ptr<CCostDetail>& cost);
    void clearBuff();
    // No lock: callers must not race with writers.
    const CostMap* getData() const { return &m_data; }
    // Reads the cost hash (and, for the current trade date, the trade keys and bases; the bases
    // of an older date are removed). Only a parent account loads; false for a sub-account or
    // before initCostData.
    bool loadCost();
    // Writes the buffered costs, the "deal" dates, the trade keys and the bases; markSaved first
    // makes the save date the trade date.
    bool flushBuff(bool markSaved);

    // --- positions ---
    // Copies the instrument's costs into the position (0.0 without a stored cost); false for null.
    bool getCost(const boost::shared_ptr<CPositionDetail>& position);
    // Writes the instrument's cost into the account's position, if any; true.
    bool updataPosition(const boost::shared_ptr<CAccountData>& account, const std::string& exchangeId,
                        const std::string& code);
    void refreshPosotion(const boost::shared_ptr<CAccountData>& account);
    // Sets the unit cost by hand. With the position: volume and total follow it, the position
    // and statistics are updated. Without one, a stored cost keeps its volume and takes the new
    // unit and total cost. The instrument's base moves with it, so the fix survives a refold
    // (and, once saved, a restart). Every success is buffered for the next save; false (nothing
    // changed) for an unset price or count, or when neither a position nor a stored cost exists.
    bool fixSingleCost(const boost::shared_ptr<CAccountData>& account, const COpenPriceAdjustItem& item);

    // --- folding deals ---
    // Folds every deal of the account not yet folded in, grouped by market and code, oldest
    // first, and writes the results into the positions. Takes the account's lock. True.
    bool calcCostByDeal(const boost::shared_ptr<CAccountData>& account);
    // Folds one deal into a position that already holds the volume after the deal; the deal's
    // trade date becomes the store's (a deal without one leaves the date and bases). False for a
    // null deal, an account that has no costs, an unknown Stock Connect rate, or an account
    // store without cost store (the position is changed all the same in that last case).
    static bool calcCostByDeal(const boost::shared_ptr<CAccountData>& account,
                                const boost::shared_ptr<CDealDetail>& deal,
                               const boost::shared_ptr<CPositionDetail>& position);
    // a's trade time of day is earlier than b's; an unreadable time sorts after readable ones.
    static bool cmp(const IDataPtr& a, const IDataPtr& b);

    // Microseconds since midnight of "H:M:S[.ffffff]", or -1 when unreadable.
    static long long parseTradeTime(const std::string& text);
    // Broker types that carry costs: stock, credit, NEEQ, Stock Connect.
    static bool hasCosts(int brokerType);

private:
    std::string accountKey() const;
    boost::shared_ptr<CPositionDetail> findPosition(const boost::shared_ptr<CAccountData>& account,
                                                    const std::string& exchangeId, const std::string& code);
    // Position takes the record's costs, is applied to the store and its statistics rebuilt.
    void writeIntoPosition(const boost::shared_ptr<CAccountData>& account,
                           const boost::shared_ptr<CPositionDetail>& position, double totalCost, double singleCost);
    // Takes the folded figures into the stored record, in place (the figures' record becomes
    // the stored one when there is none), without touching its base; returns the stored record.
    boost::shared_ptr<CCostDetail> storeCost(const boost::shared_ptr<CCostDetail>& figures);
    // The account's deals of the instrument already folded in, in folding order.
    std::vector<IDataPtr> foldedDeals(const boost::shared_ptr<CAccountData>& account, const std::string& exchangeId,
                                      const std::string& code);
    // After a fix by hand: the instrument's base becomes the cost from which the folded deals
    // give the fixed figures, so that a refold keeps the fix.
    void moveBase(const boost::shared_ptr<CAccountData>& account, const CCostDetail& fixed);
    // Records the instrument's base once, before its first folded trade.
    void keepBase(const std::string& costKey);
    // The record to fold into: after clearIDs the base (or a zero record), else the stored one.
    boost::shared_ptr<CCostDetail> foldStart(const std::string& exchangeId, const std::string& code, bool refold);
    bool takeRefold();
    void readCostFields(const std::map<std::string, bson::BSONObj>& fields, CostMap& into, bool withDeal);

    boost::shared_ptr<CAccountInfo> m_accountInfo;
    boost::shared_mutex m_dataMutex;
    boost::shared_mutex m_buffMutex;
    boost::shared_mutex m_dateMutex;
    std::string m_strDate;
    std::string m_strSaveDate;
    std::set<std::string> m_ids;
    bool m_bRefold;
    CostMap m_data;
    CostMap m_base;
    CostMap m_buff;
    bool m_bInited;
};

typedef boost::shared_ptr<CostData> CostDataPtr;

}  // namespace zavodurez
