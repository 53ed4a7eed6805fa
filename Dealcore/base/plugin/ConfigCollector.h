#pragma once
// ConfigCollector: the process-wide trading configuration handed over by the host as text:
// broker platform lists of section "setting", per-platform switches and methods, futures
// subscription fees, standard-bond use limits, special combination pairs, structured-fund
// settings, exchange order-volume limits and fee-rate records.
//
// Thread safety: every operation may be called from any thread at any time. The platform
// lists are merged under their own reader-writer lock. All other tables form one snapshot
// that readConfig builds aside and then swaps in, so a reader sees the old tables or the
// new ones, never a half-read text. Look-ups that remember a default entry do so under the
// snapshot's own lock.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Dealcore/DealcoreExport.h"

namespace utils {
class Configuration;
}

namespace zavodurez {

class CStkExchangeRateLimit;
class CCustomHGTExchangeRateLimit;

// The special combination pairs of section "specialCombCompacts" as one read left them.
struct SpecialCombTables {
    // First code -> second code; a first code keeps its first partner.
    std::map<std::string, std::string> m_mapSpecialCombCompacts;
    // Every code of every pair, first then second, in reading order, duplicates kept.
    std::vector<std::string> m_vecSpecialCombCodes;
};

class DEALCORE_EXPORT ConfigCollector {
public:
    typedef std::map<std::string, std::vector<int>> PtsMap;
    // Order-volume limit and its unit text.
    typedef std::pair<int, std::string> OrderLimit;

    // Built-in order limit of a market and class without a configured entry.
    static constexpr int DEFAULT_ORDER_LIMIT = 1000000;

    // The one collector, made on the first call.
    static boost::shared_ptr<ConfigCollector> instance();

    // Reads the whole configuration text. Unparsable platform ids and per-platform items
    // are reported on the standard error stream and skipped, and so are keys of a rate, fee
    // or use limit that is NaN, infinite or negative, or of an order limit of 0 or less (the
    // rest of the text is read). A special-combination item with
    // one code, a limit that is not an integer or a rate that is not a number ends the read
    // with the conversion error (std::out_of_range / boost::bad_lexical_cast); the sections
    // read before it keep their new contents, the later ones their earlier contents.
    void readConfig(std::string text);
    // The text of the last readConfig ("" before the first).
    void getOriginalStr(std::string& out) const;

    // --- platform lists of section "setting" ---
    // Replaces the lists of the keys the map holds; other keys keep theirs.
    void setPts(PtsMap pts);
    // The platform is listed under the key.
    bool isSomePt(std::string key, int platformId) const;
    std::vector<int> getPts(std::string key) const;
    PtsMap getAllpts() const;
    bool isUseCalcKCBPPledgePts(int platformId) const;
    bool isNeedCalcDebtPts(int platformId) const;

    // --- per-platform switches and methods ---
    bool isT0ForReturnStockPts(int platformId) const;
    bool isNeedCheckAssureEnbuyBalancePts(int platformId) const;
    // The platform's pledge-count method; a listed method 3 sets market "SH", 4 "SZ", any
    // other ""; an unlisted platform gets the default and leaves market as it was.
    int getAddPledgeNumMethod(int platformId, std::string& market) const;
    int getStructefundType(int platformId) const;
    std::vector<int> getStructefundCalcusevolType(int platformId) const;

    // --- fees, limits and pairs ---
    // Exact product entry, else 0.0.
    double getSubFee(const std::string& product) const;
    // Exact code entry, else 1.0.
    double getStandardBondUseLimit(const std::string& code) const;
    bool getUseNewIPOFrozenCalcMethod() const { return true; }
    // The special combination pairs of the last read (never null).
    boost::shared_ptr<const SpecialCombTables> getSpecialCombs() const;

    // --- exchange limits and fee-rate records (market and code case-insensitive) ---
    // The exact entry, else the entry of the code's asset class, else (1000000, "股").
    OrderLimit getOrderLimit(const std::string& market, const std::string& code) const;
    // The exact record, else the class record, else a default record that later look-ups
    // of that class share until the next readConfig. Never null.
    boost::shared_ptr<CStkExchangeRateLimit> getRateLimitPtr(std::string market, std::string code) const;
    boost::shared_ptr<CCustomHGTExchangeRateLimit> getHGTExchangeRateLimitPtr(std::string market,
                                                                              std::string code) const;

private:
    struct Tables;

    ConfigCollector();
    void init();

    typedef boost::shared_ptr<utils::Configuration> ConfigurationPtr;
    static void readOrderLimitConfig(const ConfigurationPtr& config, Tables& tables);
    static void readRateConfig(const ConfigurationPtr& config, Tables& tables);
    static void readSubfeeProductConfig(const ConfigurationPtr& config, Tables& tables);
    static void readIsT1ReturnConfig(const ConfigurationPtr& config, Tables& tables);
    static void readSpecialCombCompactsConfig(const ConfigurationPtr& config, Tables& tables);
    static void readStandardBondUseLimit(const ConfigurationPtr& config, Tables& tables);
    static void readAddPledgeNumMethod(const ConfigurationPtr& config, Tables& tables);
    static void readStructeFundConfig(const ConfigurationPtr& config, Tables& tables);
    static void readNeedCheckAssureEnbuyBalanceConfig(const ConfigurationPtr& config, Tables& tables);

    boost::shared_ptr<const Tables> tables() const;

    // One readConfig at a time.
    std::mutex m_readLock;
    // Guards m_strOriginal and m_mapPts.
    mutable boost::shared_mutex m_ptsLock;
    std::string m_strOriginal;
    PtsMap m_mapPts;

    // Guards the pointer m_tables only; the tables it points to never change once swapped in
    // (apart from the remembered defaults, which have their own lock).
    mutable std::mutex m_tablesLock;
    boost::shared_ptr<const Tables> m_tables;
};

}  // namespace zavodurez
