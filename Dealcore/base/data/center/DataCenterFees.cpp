// The data centre's custom fee tables and their merges into the accounts' fee records.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CCustomFutureInstrumentFee.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CCustomHGTInstrumentFee.h"
#include "recstore/records/CCustomStockInstrumentFee.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/LogCenter.h"
#include "toolbox/Singleton.h"

namespace zavodurez {

namespace {

// Fee rules configured per account are kept in three tables, for stock, futures and HGT, and
// written over the rates in the fee records held by the account stores. A setter swaps its whole
// table under the write lock, releases it, and then walks the stores of the accounts it names,
// calling the public merge for each fee record. That merge looks the rules up again by account key
// under the read lock, parent account first, so the account's own rules overwrite the parent's.
// Locks are taken in the order store, then fee table.
typedef boost::shared_lock<boost::shared_mutex> FeeReadLock;
typedef boost::unique_lock<boost::shared_mutex> FeeWriteLock;

// The fee record holds one margin-rate element per hedge flag '1', '2' and '3'.
const size_t MARGIN_RATE_SLOTS = 3;

// Expanded once per field by the list macros below. It expects locals named to and from at the
// place of use, and ignores the field type.
#define ZW_COPY_RULE_FIELD(type, name) to.name = from.name;

// The leading decimal number of the text; 0 when it has none or it is out of range.
int categoryIdOf(const std::string& text) {
    // strtol sets errno on failure but does not reset it on success, so a stale ERANGE from an
    // earlier call would turn a valid id into 0.
    errno = 0;
    const long id = std::strtol(text.c_str(), nullptr, 10);
    // Where long has 64 bits, "3000000000" parses without ERANGE yet does not fit an int, so the
    // explicit range test is needed before the cast. "12abc" gives 12 and "abc" gives 0.
    if (errno == ERANGE || id < INT_MIN || id > INT_MAX) return 0;
    return static_cast<int>(id);
}

// Works for every rule type that has an m_strCategoryId. A rule whose category text has no leading
// number is still tested, as category 0.
template <class Rule>
bool covers(const Rule& rule, const CInstrumentDetail& instrument) {
    return utils::CSingletonT<CppCategory>::instance()->isStockInCategoryForTS(
        instrument.m_strExchangeID, instrument.m_strInstrumentID, instrument.m_strInstrumentName,
        categoryIdOf(rule.m_strCategoryId));
}

// The first non-empty rule covering the instrument, or empty.
template <class RulePtr>
RulePtr firstCovering(const std::vector<RulePtr>& rules, const CInstrumentDetail& instrument) {
    // List order is priority: when two rules cover the same instrument, the earlier one is used
    // and the later one is not looked at.
    for (const RulePtr& rule : rules)
        if (rule && covers(*rule, instrument)) return rule;
    return RulePtr();
}

// A private copy of a settings object shared with other records, or a new default one.
template <class T>
boost::shared_ptr<T> ownCopy(const boost::shared_ptr<T>& settings) {
    // Changing the shared object in place would alter the rates of every other record pointing at
    // it. Copying rather than starting afresh keeps the values that a rule does not set.
    boost::shared_ptr<T> copy;
    if (settings) copy = boost::dynamic_pointer_cast<T>(settings->copy());
    return copy ? copy : boost::make_shared<T>();
}

// An empty result means either that the account has no entry or that its entry holds an empty fee.
// The object returned is the table's own, not a copy; shared ownership keeps it alive after the
// lock is released, even if a setter replaces the table meanwhile.
template <class Fee>
boost::shared_ptr<Fee> findFee(boost::shared_mutex& mutex, const std::map<std::string, boost::shared_ptr<Fee> >& table,
                               const std::string& accountKey) {
    FeeReadLock lock(mutex);
    typename std::map<std::string, boost::shared_ptr<Fee> >::const_iterator it = table.find(accountKey);
    return it == table.end() ? boost::shared_ptr<Fee>() : it->second;
}

// The table of the argument by account key: empty identities skipped, the later of two
// identities with one key wins, empty custom fees kept.
template <class Fee>
std::map<std::string, boost::shared_ptr<Fee> > tableByKey(
    const std::map<boost::shared_ptr<CAccountInfo>, boost::shared_ptr<Fee> >& fees) {
    // The argument is ordered by pointer, not by account key, so two identity objects with the
    // same key can both be present. Which of them comes later depends on that pointer order, not
    // on the order in which the caller inserted them.
    std::map<std::string, boost::shared_ptr<Fee> > table;
    for (const auto& entry : fees)
        if (entry.first) table[entry.first->getKey()] = entry.second;
    return table;
}

// The parent's own account key (the parent key proper ends with the separator, which no
// account key does).
std::string parentAccountKey(const boost::shared_ptr<CAccountInfo>& account) {
    return keyToAccountInfo(genParentAccountKey(account))->getKey();
}

// Applies merge(accountKey, fee) with the parent's rules first for a sub-account.
template <class MergeAccount>
void mergeWithParent(const boost::shared_ptr<CAccountInfo>& account, MergeAccount mergeAccount) {
    if (!account) return;
    // The order decides the result. If the parent's rule sets a rate of 0.0003 and the
    // sub-account's own rule sets 0.0002, the record ends with 0.0002; without an own rule
    // covering the instrument, the parent's 0.0003 stays.
    if (!DataHelper::isSuperAccount(account)) mergeAccount(parentAccountKey(account));
    mergeAccount(account->getKey());
}

}  // namespace

// --- getters ---

DataCenter::CustomStockFeePtr DataCenter::getAccountStockInstrumentFee(const std::string& accountKey) {
    return findFee(m_stockFeeMutex, m_mapStockInstrumentFee, accountKey);
}

DataCenter::CustomFutureFeePtr DataCenter::getAccountFutureInstrumentFee(const std::string& accountKey) {
    return findFee(m_futureFeeMutex, m_mapFutureInstrumentFee, accountKey);
}

// --- setters ---

template <class Merge>
void DataCenter::mergeStoredFees(const std::string& accountKey, const char* missingStoreLine, int missingStoreLevel,
                                 Merge merge) {
    AccountInfoPtr identity = keyToAccountInfo(accountKey);
    CAccountDataPtr store = getAccount(accountKey);
    if (!store) {
        YV_STDLOG(utils::LOGGER_STD, missingStoreLevel, "%s", missingStoreLine);
        return;
    }
    // Held for the whole walk because the merges change the fee records in place. Each merge takes
    // a fee-table lock inside it, which fixes the order store first, table second.
    CAccountData::Lock lock(store);
    const CAccountData::RecordMap records = store->getMapData(CInstrumentFee::TYPE_ID);
    const bool super = DataHelper::isSuperAccount(identity);
    // Worked out once before the loop, since it is the same for every record. It stays empty for a
    // super account, which has no parent pass.
    AccountInfoPtr parent = super ? AccountInfoPtr() : keyToAccountInfo(genParentAccountKey(identity));
    for (const auto& entry : records) {
        InstrumentFeePtr fee = boost::dynamic_pointer_cast<CInstrumentFee>(entry.second);
        if (!fee) continue;
        if (!super) merge(parent, fee);
        // Must come last so that the account's own values win. The merge passed by the setters
        // also applies the parent's rules itself; repeating them changes nothing, because rates
        // are assigned and not added up.
        merge(identity, fee);
    }
}

template <class Fee, class Merge>
void DataCenter::replaceFeeTable(boost::shared_mutex& mutex, std::map<std::string, boost::shared_ptr<Fee> >& table,
                                 const std::map<AccountInfoPtr, boost::shared_ptr<Fee> >& fees,
                                 const char* emptyFeeLine, const char* missingStoreLine, int missingStoreLevel,
                                 Merge merge) {
    // Built before the lock is taken, which keeps the exclusive section down to one assignment,
    // and reused for the walk, which then does not need to read the shared table.
    std::map<std::string, boost::shared_ptr<Fee> > byKey = tableByKey(fees);
    {
        // The scope has to end before the loop. The merges take a read lock on this same mutex,
        // which is not recursive, so a thread still holding the write lock would block itself.
        // Holding it while locking a store would also reverse the lock order.
        FeeWriteLock lock(mutex);
        // A replacement, not an addition: an account missing from the argument has no entry
        // afterwards, and an empty argument empties the table.
        table = byKey;
    }
    for (const auto& entry : byKey) {
        // The entry stays in the table, but without rules there is nothing to merge, so the
        // account's store is not visited.
        if (!entry.second) {
            if (emptyFeeLine) YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "%s", emptyFeeLine);
            continue;
        }
        mergeStoredFees(entry.first, missingStoreLine, missingStoreLevel, merge);
    }
}

void DataCenter::setAccountsStockInstrumentFee(const std::map<AccountInfoPtr, CustomStockFeePtr>& fees) {
    // The null argument means that accounts with an empty fee are passed over without a log line.
    replaceFeeTable(m_stockFeeMutex, m_mapStockInstrumentFee, fees, nullptr,
                    "DataCenter::setAccountsStockInstrumentFee: accountDataPtr is Null.", utils::LOG_LEVEL_DEBUG,
                    [this](const AccountInfoPtr& account, const InstrumentFeePtr& fee) {
                        testMergeStockInstrumentFee(account, fee);
                    });
}

void DataCenter::setAccountsHGTInstrumentFee(const std::map<AccountInfoPtr, CustomHGTFeePtr>& fees) {
    // A missing store is logged at info level here, while the stock and futures setters use debug.
    replaceFeeTable(m_hgtFeeMutex, m_mapHGTInstrumentFee, fees, nullptr,
                    "DataCenter::setAccountHGTInstruemntFee: accountDataPtr is Null.", utils::LOG_LEVEL_INFO,
                    [this](const AccountInfoPtr& account, const InstrumentFeePtr& fee) {
                        testMergeHGTInstrumentFee(account, fee);
                    });
}

void DataCenter::setAccountFutureInstruemntFee(const std::map<AccountInfoPtr, CustomFutureFeePtr>& fees) {
    // Unlike the other two setters, this one passes a line for empty fees, so an account with an
    // empty fee is logged as well as skipped.
    replaceFeeTable(m_futureFeeMutex, m_mapFutureInstrumentFee, fees,
                    "DataCenter::setAccountFutureInstruemntFee: accountDataPtr is Null.",
                    "DataCenter::setAccountFutureInstruemntFee : accountDataPtr is Null.", utils::LOG_LEVEL_DEBUG,
                    [this](const AccountInfoPtr& account, const InstrumentFeePtr& fee) {
                        testMergeFutureInstrumentFee(account, fee);
                    });
}

// --- public merges ---

void DataCenter::testMergeStockInstrumentFee(AccountInfoPtr account, InstrumentFeePtr fee) {
    // Capturing fee by reference is sound because the lambda runs before this method returns. Code
    // that stored or posted it would need a copy of the pointer.
    mergeWithParent(account, [this, &fee](const std::string& key) { testMergeAccountStockInstrumentFee(key, fee); });
}

void DataCenter::testMergeFutureInstrumentFee(AccountInfoPtr account, InstrumentFeePtr fee) {
    mergeWithParent(account, [this, &fee](const std::string& key) { testMergeAccountFutureInstrumentFee(key, fee); });
}

void DataCenter::testMergeHGTInstrumentFee(AccountInfoPtr account, InstrumentFeePtr fee) {
    mergeWithParent(account, [this, &fee](const std::string& key) { testMergeAccountHGTInstrumentFee(key, fee); });
}

// --- merges of one account's rules ---

void DataCenter::testMergeAccountStockInstrumentFee(const std::string& accountKey, InstrumentFeePtr fee) {
    // Rules are matched by the instrument's exchange, code and name, so a record without
    // instrument detail cannot be matched and is left unchanged.
    if (!fee || !fee->m_instrumentDetail) return;
    FeeReadLock lock(m_stockFeeMutex);
    std::map<std::string, CustomStockFeePtr>::const_iterator it = m_mapStockInstrumentFee.find(accountKey);
    if (it == m_mapStockInstrumentFee.end() || !it->second) return;
    CCustomStockFeeRulePtr rule = firstCovering(it->second->m_rules, *fee->m_instrumentDetail);
    if (!rule) return;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "testMergeStockInstrumentFee: rate = %s, isTypedStock is true.",
              rule->toString().c_str());
    // The rule's values go into a private copy, so settings the rule does not carry survive, and
    // other records sharing the old object keep their rates.
    CStkExchangeRateLimitPtr settings = ownCopy(fee->m_stkRate);
    settings->m_dCommissionRate = rule->m_dCommissionRate;
    settings->m_dMinCommission = rule->m_dMinCommission;
    settings->m_dTransFee = rule->m_dTransFee;
    // The one value here that is converted on the way; the others are assigned as they stand.
    settings->m_dMinTransFee = truncToInt32(rule->m_dMinTransFee);
    settings->m_dBidStampTax = rule->m_dBidStampTax;
    settings->m_dAskStampTax = rule->m_dAskStampTax;
    settings->m_nRateOption = rule->m_nRateOption;
    // Attached after the last field is set, so the record does not point to half-filled settings.
    fee->m_stkRate = settings;
}

// Commission and margin are matched independently: an instrument may get either, both or neither.
void DataCenter::testMergeAccountFutureInstrumentFee(const std::string& accountKey, InstrumentFeePtr fee) {
    FeeReadLock lock(m_futureFeeMutex);
    std::map<std::string, CustomFutureFeePtr>::const_iterator it = m_mapFutureInstrumentFee.find(accountKey);
    if (it == m_mapFutureInstrumentFee.end() || !it->second || !fee || !fee->m_instrumentDetail) return;
    const CCustomFutureInstrumentFee& custom = *it->second;
    const CInstrumentDetail& instrument = *fee->m_instrumentDetail;

    if (CCustomFtCommissionRulePtr rule = firstCovering(custom.m_commissionRules, instrument)) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG,
                  "testMergeStockInstrumentFee: rate = %s, isTypedStock is true.", rule->toString().c_str());
        // A new object rather than a copy: fields outside the ratio list start from their
        // defaults, and a sub-account's own rule replaces the whole object left by the parent's.
        CCommissionRateDetailPtr rates = boost::make_shared<CCommissionRateDetail>();
        CCommissionRateDetail& to = *rates;
        const CCustomFtCommissionRule& from = *rule;
        ZW_COMMISSION_RATIOS(ZW_COPY_RULE_FIELD)
        fee->m_commissionRate = rates;
    }

    // Every covering rule is applied, not just the first, because each hedge flag has its own
    // element. If two covering rules carry the same flag, the later one wins, the reverse of
    // firstCovering.
    for (const CCustomFtMarginRulePtr& rule : custom.m_marginRules) {
        if (!rule || !covers(*rule, instrument)) continue;
        // The flag is a character code: '1' gives slot 0 and '3' gives slot 2, while '0' gives -1
        // and '4' gives 3, both skipped. The number 1 would give -48 and be skipped too.
        const int slot = rule->m_nHedgeFlag - '1';
        // A hedge flag outside '1'..'3' has no element to go to.
        if (slot < 0 || slot >= static_cast<int>(MARGIN_RATE_SLOTS)) continue;
        // Makes the slot index valid. A shorter list is filled up with empty pointers and a longer
        // one loses its tail, so an element for which no rule applies can be empty.
        if (fee->m_marginRates.size() != MARGIN_RATE_SLOTS) fee->m_marginRates.resize(MARGIN_RATE_SLOTS);
        // A fresh object replaces the element, leaving any record that shares the old one
        // unaffected. It starts without identity, so the instrument code and hedge flag are filled
        // in along with the ratios.
        CMarginRateDetailPtr rates = boost::make_shared<CMarginRateDetail>();
        rates->m_strInstrumentID = instrument.m_strInstrumentID;
        rates->m_nHedgeFlag = rule->m_nHedgeFlag;
        CMarginRateDetail& to = *rates;
        const CCustomFtMarginRule& from = *rule;
        ZW_MARGIN_RATIOS(ZW_COPY_RULE_FIELD)
        fee->m_marginRates[slot] = rates;
    }
}

void DataCenter::testMergeAccountHGTInstrumentFee(const std::string& accountKey, InstrumentFeePtr fee) {
    if (!fee || !fee->m_instrumentDetail) return;
    FeeReadLock lock(m_hgtFeeMutex);
    std::map<std::string, CustomHGTFeePtr>::const_iterator it = m_mapHGTInstrumentFee.find(accountKey);
    if (it == m_mapHGTInstrumentFee.end() || !it->second) return;
    CCustomHGTFeeRulePtr rule = firstCovering(it->second->m_rules, *fee->m_instrumentDetail);
    if (!rule) return;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG,
              "testMergeAccountHGTInstrumentFee: rate = %s, isTypedStock is true.", rule->toString().c_str());
    // As with stock fees, the copy keeps whatever the rate list does not name and leaves records
    // sharing the old settings alone.
    CCustomHGTExchangeRateLimitPtr settings = ownCopy(fee->m_hgtRate);
    CCustomHGTExchangeRateLimit& to = *settings;
    const CCustomHGTFeeRule& from = *rule;
    ZW_HGT_RATES(ZW_COPY_RULE_FIELD)
    fee->m_hgtRate = settings;
}

// --- queries ---

namespace {

// The member pointer chooses the rule list, so the commission and margin queries share one lookup.
// The line argument is used as the format string itself and must therefore contain exactly one %s,
// for the rule's text.
template <class RulePtr>
bool anyOwnRuleCovers(boost::shared_mutex& mutex, const std::map<std::string, DataCenter::CustomFutureFeePtr>& table,
                      const boost::shared_ptr<CAccountInfo>& account, const boost::shared_ptr<CInstrumentFee>& fee,
                      std::vector<RulePtr> CCustomFutureInstrumentFee::*rules, int level, const char* line) {
    if (!account) return false;
    FeeReadLock lock(mutex);
    // Only the account's own key is looked up. A sub-account covered solely by its parent's rule
    // gets false, even though the merge has put the parent's rates into its record.
    std::map<std::string, DataCenter::CustomFutureFeePtr>::const_iterator it = table.find(account->getKey());
    if (it == table.end() || !it->second || !fee || !fee->m_instrumentDetail) return false;
    RulePtr rule = firstCovering((*it->second).*rules, *fee->m_instrumentDetail);
    if (!rule) return false;
    YV_STDLOG(utils::LOGGER_STD, level, line, rule->toString().c_str());
    return true;
}

}  // namespace

bool DataCenter::isCustomCommission(AccountInfoPtr account, InstrumentFeePtr fee) {
    return anyOwnRuleCovers(m_futureFeeMutex, m_mapFutureInstrumentFee, account, fee,
                            &CCustomFutureInstrumentFee::m_commissionRules, utils::LOG_LEVEL_DEBUG,
                            "isCustomCommission: rate = %s, isTypedStock is true.");
}

// Answers for the instrument as a whole: the hedge flag of the covering rule is not compared.
bool DataCenter::isCustomMargin(AccountInfoPtr account, InstrumentFeePtr fee) {
    return anyOwnRuleCovers(m_futureFeeMutex, m_mapFutureInstrumentFee, account, fee,
                            &CCustomFutureInstrumentFee::m_marginRules, utils::LOG_LEVEL_INFO,
                            "isCustomMargin: rate = %s, isTypedStock is true.");
}

}  // namespace zavodurez
