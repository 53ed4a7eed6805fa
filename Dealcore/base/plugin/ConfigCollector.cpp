/*
 * Parses the configuration text and answers questions about platforms, rates and limits from it.
 * The platform lists sit in m_mapPts behind a shared mutex; the other settings form one Tables
 * object. readConfig, one call at a time, updates the lists, fills a copy of the published Tables
 * section by section and then swaps the pointer. Getters take that pointer through tables() and
 * read the configured entries without a lock, so a look-up sees one consistent set even during a
 * reload. DefaultingTable guards the defaults it remembers with its own mutex.
 */
#include "Dealcore/base/plugin/ConfigCollector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <boost/lexical_cast.hpp>
#include <boost/thread/locks.hpp>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/Configuration.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

const char* const SECTION_SETTING = "setting";
const char* const SECTION_ORDER_LIMIT = "StkExchangeOrderLimit";
const char* const SECTION_RATE_LIMIT = "StkExchangeRateLimit";
const char* const SECTION_HGT_RATE_LIMIT = "HGTExchangeRateLimit";
const char* const SECTION_SUB_FEE = "FUTURE_SUBSCRIBE_PRODUCTS";
const char* const SECTION_STANDARD_BOND = "StandardBondUseLimit";
const char* const SECTION_SPECIAL_COMB = "specialCombCompacts";
const char* const SECTION_STRUCTEFUND = "STRUCTEFUNDSET";

// Asset classes of the order-limit and rate tables.
const char* const CLASS_STOCK = "STOCK";
const char* const CLASS_LOAN = "LOAN";
const char* const CLASS_FUND = "FUND";
const char* const CLASS_ETF = "ETF";
const char* const CLASS_IPO = "IPO";
const char* const CLASS_REPURCHASE = "REPURCHASE";
const char* const CLASS_REPURCHASE_IMPAWN = "REPURCHASEIMPAWN";
const char* const CLASS_REPURCHASE_BUYOUT = "REPURCHASEBUYOUT";
// The class of codes no other test claims, so a key such as "SZ-DEF" sets the fallback of a whole
// market.
const char* const CLASS_DEF = "DEF";

const char* const DEFAULT_ORDER_UNIT = "股";

const int STOCK_RATE_PARTS = 7;
// Must equal the number of members in ZW_HGT_RATES: with fewer members the rest of kHgtRates would
// be null member pointers.
const int HGT_RATE_PARTS = 14;

// A bad number of a list or per-platform item: reported, and the item skipped.
void reportBadValue(const std::exception& e) { std::cerr << "get bson value error, " << e.what() << std::endl; }
// A number that converts but no rate, fee or limit can be: reported as one that does not.
void reportBadValue() { reportBadValue(boost::bad_lexical_cast()); }

// Rates, fees and standard-bond use limits are finite, not negative (a use limit of 0 frees
// nothing) and no larger than a price can be: a rate of 1e308 would overflow every figure it
// enters. Order limits are above zero.
bool isUsableRate(double value) { return std::isfinite(value) && value >= 0.0 && value <= MAX_RECORD_PRICE; }

// The text as one number (what readDouble would take, NaN and infinities included).
bool wholeNumber(const std::string& text, double& out) {
    // With empty text strtod converts nothing and leaves `end` on the terminator, which would look
    // like success below.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

typedef std::pair<std::string, std::string> MarketCode;

// Configured entries by (market, code) and the defaults that look-ups remembered.
template <class V>
class DefaultingTable {
public:
    DefaultingTable() {}
    // The configured entries are copied without the lock because they no longer change once
    // published; the remembered defaults are copied under it because look-ups may be adding to
    // them at that moment.
    DefaultingTable(const DefaultingTable& other) : m_entries(other.m_entries) {
        std::lock_guard<std::mutex> lock(other.m_lock);
        m_remembered = other.m_remembered;
    }
    DefaultingTable& operator=(const DefaultingTable&) = delete;

    void clear() {
        m_entries.clear();
        std::lock_guard<std::mutex> lock(m_lock);
        m_remembered.clear();
    }
    void set(const MarketCode& key, const V& value) { m_entries[key] = value; }

    bool find(const MarketCode& key, V& out) const {
        typename std::map<MarketCode, V>::const_iterator it = m_entries.find(key);
        if (it != m_entries.end()) {
            out = it->second;
            return true;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        it = m_remembered.find(key);
        if (it == m_remembered.end()) return false;
        out = it->second;
        return true;
    }
    // The entry of the key; without one, `make()` is remembered under it (once, whoever
    // asks first) and returned.
    template <class Make>
    V findOrRemember(const MarketCode& key, Make make) const {
        V out;
        if (find(key, out)) return out;
        std::lock_guard<std::mutex> lock(m_lock);
        // Searched again under the lock, as another thread may have stored a default since find
        // released it; both then get the same object. make() runs with the lock held and must not
        // use this table.
        typename std::map<MarketCode, V>::iterator it = m_remembered.find(key);
        if (it == m_remembered.end()) it = m_remembered.insert(std::make_pair(key, make())).first;
        return it->second;
    }

private:
    std::map<MarketCode, V> m_entries;
    mutable std::mutex m_lock;
    mutable std::map<MarketCode, V> m_remembered;
};

// The (market, code) pairs of a limit or rate key: items separated by ",", each a market and a
// code joined at its first "-" ("NEEQ" alone stands for both), upper-cased.
std::vector<MarketCode> keyItems(const std::string& key) {
    // "sh-600000,NEEQ" gives (SH, 600000) and (NEEQ, NEEQ). Only the first "-" splits, so "a-b-c"
    // gives (A, B-C).
    std::vector<MarketCode> pairs;
    for (const std::string& item : utils::splitString(key, ",")) {
        const size_t dash = item.find('-');
        if (dash == std::string::npos)
            pairs.push_back(MarketCode(utils::toUpper(item), utils::toUpper(item)));
        else
            pairs.push_back(MarketCode(utils::toUpper(item.substr(0, dash)), utils::toUpper(item.substr(dash + 1))));
    }
    return pairs;
}

// A floating number truncated toward zero; out of int range is a conversion error.
int truncatedInt(const std::string& text) {
    // Read as a double first because lexical_cast to int refuses "5.7", which gives 5 here.
    const double value = boost::lexical_cast<double>(text);
    // The bounds lie one beyond int since the fraction is cut off: 2147483647.9 still fits.
    // Written as a negation, the test also refuses NaN, and it comes before the cast, which is
    // undefined for values outside int.
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
        throw boost::bad_lexical_cast();
    return static_cast<int>(value);
}

// The key's items converted to int; empty items are skipped, others that do not convert are
// reported and skipped.
std::vector<int> readListValue(const utils::Configuration& config, const std::string& section, const std::string& key,
                               const std::string& separator) {
    std::vector<int> values;
    for (const std::string& item : utils::splitString(config.read(section, key), separator)) {
        if (item.empty()) continue;
        try {
            values.push_back(boost::lexical_cast<int>(item));
        } catch (const boost::bad_lexical_cast& e) {
            reportBadValue(e);
        }
    }
    return values;
}

// Items "platform:value" separated by ";" into the table; an item without ":" sets the
// default (an empty one the fallback). Bad items are reported and skipped. The table is not
// cleared here and the default is never reset.
template <class Key, class Value>
void readPtMapValue(const utils::Configuration& config, std::map<Key, Value>& table, const std::string& section,
                    const std::string& key, const std::string& fallback, Value& def) {
    // With bool values, "1;21:0" sets the default to true and platform 21 to false. lexical_cast
    // takes 0 or 1 for a bool, so "true" is reported as a bad value. `item` is a copy because an
    // empty one is overwritten with the fallback.
    for (std::string item : utils::splitString(config.read(section, key), ";")) {
        try {
            const size_t colon = item.find(':');
            if (colon == std::string::npos) {
                if (item.empty()) item = fallback;
                def = boost::lexical_cast<Value>(item);
            } else {
                const Key platform = boost::lexical_cast<Key>(item.substr(0, colon));
                table[platform] = boost::lexical_cast<Value>(item.substr(colon + 1));
            }
        } catch (const boost::bad_lexical_cast& e) {
            reportBadValue(e);
        }
    }
}

// Product or code -> number, each key also under its upper-cased name; the first key that
// yields a name wins. A number that `usable` refuses is reported and its key skipped.
void readNumberSection(const utils::Configuration& config, const std::string& section, double def,
                       bool (*usable)(double), std::map<std::string, double>& table) {
    table.clear();
    for (const std::string& key : config.getProperties(section)) {
        double written = 0.0;
        // Tested before readDouble: a number such as -1 or "nan" drops the key, while text that is
        // no number passes on to readDouble with its default.
        if (wholeNumber(config.read(section, key), written) && !usable(written)) {
            reportBadValue();
            continue;
        }
        const double value = config.readDouble(section, key, def);
        // insert leaves an existing name alone: after "rb", a key "RB" does not change the value
        // already stored as "RB".
        table.insert(std::make_pair(key, value));
        table.insert(std::make_pair(utils::toUpper(key), value));
    }
}

// Returns by value, so the result outlives a table reached through a temporary pointer, as in
// getSubFee.
template <class K, class V>
V valueOr(const std::map<K, V>& table, const K& key, const V& def) {
    typename std::map<K, V>::const_iterator it = table.find(key);
    return it != table.end() ? it->second : def;
}

}  // namespace

// The result of one read. Its member defaults hold until a text sets something else. Copying it
// copies the maps but shares the rate records and the special pairs behind their pointers, so a
// reading step must put new objects in place of these rather than change them.
struct ConfigCollector::Tables {
    DefaultingTable<OrderLimit> orderLimits;
    DefaultingTable<boost::shared_ptr<CStkExchangeRateLimit>> rateLimits;
    DefaultingTable<boost::shared_ptr<CCustomHGTExchangeRateLimit>> hgtRateLimits;
    std::map<std::string, double> subFees;
    std::map<long long, bool> t0ForReturnStock;
    std::map<long long, bool> needCheckAssureEnbuyBalance;
    bool t0ForReturnStockDefault = false;
    bool needCheckAssureEnbuyBalanceDefault = false;
    std::map<std::string, double> standardBondUseLimits;
    int addPledgeNumMethodDefault = 0;
    std::map<int, int> addPledgeNumMethods;
    int structefundTypeDefault = 1;
    std::map<int, int> structefundTypes;
    std::map<int, std::vector<int>> structefundCalcusevol;
    // Replaced by each read, never changed once published.
    boost::shared_ptr<SpecialCombTables> specialCombs = boost::shared_ptr<SpecialCombTables>(new SpecialCombTables());
};

boost::shared_ptr<ConfigCollector> ConfigCollector::instance() {
    static boost::shared_ptr<ConfigCollector> s_instance(new ConfigCollector());
    return s_instance;
}

ConfigCollector::ConfigCollector() : m_tables(new Tables()) { init(); }

void ConfigCollector::init() {
    boost::unique_lock<boost::shared_mutex> lock(m_ptsLock);
    m_mapPts.clear();
}

// The mutex covers only the copying of the pointer. The caller's copy keeps that set alive after
// readConfig has published another.
boost::shared_ptr<const ConfigCollector::Tables> ConfigCollector::tables() const {
    std::lock_guard<std::mutex> lock(m_tablesLock);
    return m_tables;
}

void ConfigCollector::readConfig(std::string text) {
    // Held for the whole read: two overlapping reads would copy the same tables, and the later one
    // would publish over the other's changes.
    std::lock_guard<std::mutex> reading(m_readLock);
    ConfigurationPtr config(new utils::Configuration("", true));
    config->parse(text);
    {
        boost::unique_lock<boost::shared_mutex> lock(m_ptsLock);
        // Stored before the sections are read, so getOriginalStr gives the latest text even when a
        // section fails.
        m_strOriginal = text;
    }
    PtsMap pts;
    for (const std::string& key : config->getProperties(SECTION_SETTING))
        if (!pts.count(key)) pts[key] = readListValue(*config, SECTION_SETTING, key, ",");
    setPts(pts);

    // The sections are read into a copy that replaces the published tables in one step; a
    // failing section still publishes what was read before it.
    boost::shared_ptr<Tables> next(new Tables(*tables()));
    // The destructor also runs while an exception leaves readConfig. Being declared last, publish
    // is destroyed first, while `next` and the read lock still exist.
    struct Publish {
        ConfigCollector* self;
        boost::shared_ptr<Tables>& next;
        ~Publish() {
            std::lock_guard<std::mutex> lock(self->m_tablesLock);
            self->m_tables = next;
        }
    } publish{this, next};
    // The order of the steps shows when one throws, as the order limits do on a non-number: that
    // section holds what came before the bad item, the later sections keep the values of the
    // previous read, and the exception goes on to the caller.
    readOrderLimitConfig(config, *next);
    readRateConfig(config, *next);
    readSubfeeProductConfig(config, *next);
    readIsT1ReturnConfig(config, *next);
    readSpecialCombCompactsConfig(config, *next);
    readStandardBondUseLimit(config, *next);
    readAddPledgeNumMethod(config, *next);
    readStructeFundConfig(config, *next);
    readNeedCheckAssureEnbuyBalanceConfig(config, *next);
}

void ConfigCollector::getOriginalStr(std::string& out) const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    out = m_strOriginal;
}

// --- platform lists ---

void ConfigCollector::setPts(PtsMap pts) {
    boost::unique_lock<boost::shared_mutex> lock(m_ptsLock);
    // Only keys of the new text are replaced; a list whose key no longer occurs stays. The swap is
    // free to change `pts`, which is this call's own copy.
    for (PtsMap::iterator it = pts.begin(); it != pts.end(); ++it) m_mapPts[it->first].swap(it->second);
}

bool ConfigCollector::isSomePt(std::string key, int platformId) const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    PtsMap::const_iterator it = m_mapPts.find(key);
    return it != m_mapPts.end() && std::find(it->second.begin(), it->second.end(), platformId) != it->second.end();
}

std::vector<int> ConfigCollector::getPts(std::string key) const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    PtsMap::const_iterator it = m_mapPts.find(key);
    return it != m_mapPts.end() ? it->second : std::vector<int>();
}

ConfigCollector::PtsMap ConfigCollector::getAllpts() const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    return m_mapPts;
}

bool ConfigCollector::isUseCalcKCBPPledgePts(int platformId) const {
    return isSomePt("usecalckcbppledge", platformId);
}

bool ConfigCollector::isNeedCalcDebtPts(int platformId) const { return isSomePt("needcalcdebt", platformId); }

// --- per-platform switches ---

void ConfigCollector::readIsT1ReturnConfig(const ConfigurationPtr& config, Tables& t) {
    // readPtMapValue does not clear, so platforms of the previous read have to go first. An empty
    // item means 1, that is true, here and 0 in the next two readers.
    t.t0ForReturnStock.clear();
    readPtMapValue(*config, t.t0ForReturnStock, SECTION_SETTING, "ist0forreturnstock", "1", t.t0ForReturnStockDefault);
}

void ConfigCollector::readNeedCheckAssureEnbuyBalanceConfig(const ConfigurationPtr& config, Tables& t) {
    t.needCheckAssureEnbuyBalance.clear();
    readPtMapValue(*config, t.needCheckAssureEnbuyBalance, SECTION_SETTING, "isneedcheckassureenbuybalance", "0",
                   t.needCheckAssureEnbuyBalanceDefault);
}

void ConfigCollector::readAddPledgeNumMethod(const ConfigurationPtr& config, Tables& t) {
    t.addPledgeNumMethods.clear();
    readPtMapValue(*config, t.addPledgeNumMethods, SECTION_SETTING, "needaddpledgenum", "0",
                   t.addPledgeNumMethodDefault);
}

void ConfigCollector::readStructeFundConfig(const ConfigurationPtr& config, Tables& t) {
    t.structefundTypes.clear();
    t.structefundCalcusevol.clear();
    readPtMapValue(*config, t.structefundTypes, SECTION_STRUCTEFUND, "structefundplatformsMcmh", "1",
                   t.structefundTypeDefault);
    // Item "5:1,2" gives platform 5 the values 1 and 2; item "7" without a colon is both platform
    // and value, giving 7 the value 7.
    for (const std::string& item : utils::splitString(config->read(SECTION_STRUCTEFUND, "structefundCalcusevol"), ";")) {
        try {
            const size_t colon = item.find(':');
            const int platform = boost::lexical_cast<int>(colon == std::string::npos ? item : item.substr(0, colon));
            // Collected apart so that one bad part drops the whole item, unlike readListValue,
            // which keeps the good ones.
            std::vector<int> values;
            for (const std::string& part :
                 utils::splitString(colon == std::string::npos ? item : item.substr(colon + 1), ","))
                values.push_back(boost::lexical_cast<int>(part));
            t.structefundCalcusevol[platform] = values;
        } catch (const boost::bad_lexical_cast& e) {
            reportBadValue(e);
        }
    }
}

bool ConfigCollector::isT0ForReturnStockPts(int platformId) const {
    boost::shared_ptr<const Tables> t = tables();
    return valueOr(t->t0ForReturnStock, static_cast<long long>(platformId), t->t0ForReturnStockDefault);
}

bool ConfigCollector::isNeedCheckAssureEnbuyBalancePts(int platformId) const {
    boost::shared_ptr<const Tables> t = tables();
    return valueOr(t->needCheckAssureEnbuyBalance, static_cast<long long>(platformId),
                   t->needCheckAssureEnbuyBalanceDefault);
}

int ConfigCollector::getAddPledgeNumMethod(int platformId, std::string& market) const {
    boost::shared_ptr<const Tables> t = tables();
    std::map<int, int>::const_iterator it = t->addPledgeNumMethods.find(platformId);
    if (it == t->addPledgeNumMethods.end()) return t->addPledgeNumMethodDefault;
    // Method 3 goes with SH and 4 with SZ; any other clears the text. A platform without its own
    // entry returned above with `market` untouched, even if the default is 3 or 4.
    market = it->second == 3 ? MARKET_SH : it->second == 4 ? MARKET_SZ : "";
    return it->second;
}

int ConfigCollector::getStructefundType(int platformId) const {
    boost::shared_ptr<const Tables> t = tables();
    return valueOr(t->structefundTypes, platformId, t->structefundTypeDefault);
}

std::vector<int> ConfigCollector::getStructefundCalcusevolType(int platformId) const {
    return valueOr(tables()->structefundCalcusevol, platformId, std::vector<int>());
}

// --- fees, limits and pairs ---

void ConfigCollector::readSubfeeProductConfig(const ConfigurationPtr& config, Tables& t) {
    readNumberSection(*config, SECTION_SUB_FEE, 0.0, isUsableRate, t.subFees);
}

void ConfigCollector::readStandardBondUseLimit(const ConfigurationPtr& config, Tables& t) {
    // The same 1.0 stands in getStandardBondUseLimit, as the 0.0 above does in getSubFee; changed
    // in one place only, unreadable and absent entries would differ.
    readNumberSection(*config, SECTION_STANDARD_BOND, 1.0, isUsableRate, t.standardBondUseLimits);
}

void ConfigCollector::readSpecialCombCompactsConfig(const ConfigurationPtr& config, Tables& t) {
    // Each read starts the pairs afresh; the new table is filled in place until published.
    t.specialCombs.reset(new SpecialCombTables());
    SpecialCombTables& combs = *t.specialCombs;
    for (const std::string& key : config->getProperties(SECTION_SPECIAL_COMB)) {
        // "A,B;C,D" yields the pairs A with B and C with D, and the code list A, B, C, D. Codes
        // after the second are ignored, and a code used in two pairs is listed twice.
        for (const std::string& item : utils::splitString(config->read(SECTION_SPECIAL_COMB, key), ";")) {
            if (item.empty()) continue;
            const std::vector<std::string> codes = utils::splitString(item, ",");
            // Ends the whole read, not just this item: the pairs before it are published and the
            // sections after it keep their previous values.
            if (codes.size() < 2) throw std::out_of_range("special combination without a second code: " + item);
            combs.m_mapSpecialCombCompacts.insert(std::make_pair(codes[0], codes[1]));
            combs.m_vecSpecialCombCodes.push_back(codes[0]);
            combs.m_vecSpecialCombCodes.push_back(codes[1]);
        }
    }
}

// The name is looked up as given: stored as "rb" and "RB", the fee is not found under "Rb", which
// gets 0.
double ConfigCollector::getSubFee(const std::string& product) const { return valueOr(tables()->subFees, product, 0.0); }

double ConfigCollector::getStandardBondUseLimit(const std::string& code) const {
    return valueOr(tables()->standardBondUseLimits, code, 1.0);
}

boost::shared_ptr<const SpecialCombTables> ConfigCollector::getSpecialCombs() const { return tables()->specialCombs; }

// --- exchange limits and fee-rate records ---

void ConfigCollector::readOrderLimitConfig(const ConfigurationPtr& config, Tables& t) {
    t.orderLimits.clear();
    for (const std::string& key : config->getProperties(SECTION_ORDER_LIMIT)) {
        const std::vector<std::string> parts = utils::splitString(config->read(SECTION_ORDER_LIMIT, key), ",");
        if (parts.size() != 2) continue;
        // A first part that is no int throws and ends the read, unlike a wrong number of parts,
        // which is skipped without a report, or a limit of 0, which is reported.
        const OrderLimit limit(boost::lexical_cast<int>(parts[0]), parts[1]);
        if (limit.first <= 0) {
            reportBadValue();
            continue;
        }
        for (const MarketCode& item : keyItems(key)) t.orderLimits.set(item, limit);
    }
}

void ConfigCollector::readRateConfig(const ConfigurationPtr& config, Tables& t) {
    t.rateLimits.clear();
    for (const std::string& key : config->getProperties(SECTION_RATE_LIMIT)) {
        const std::vector<std::string> parts = utils::splitString(config->read(SECTION_RATE_LIMIT, key), ",");
        if (parts.size() != STOCK_RATE_PARTS) continue;
        double values[STOCK_RATE_PARTS - 1];
        // The conversions come before the range test, so text that is no number ends the read,
        // while a negative rate costs only this key.
        for (int i = 0; i < STOCK_RATE_PARTS - 1; ++i) values[i] = boost::lexical_cast<double>(parts[i]);
        const int option = boost::lexical_cast<int>(parts[STOCK_RATE_PARTS - 1]);
        if (!std::all_of(values, values + STOCK_RATE_PARTS - 1, isUsableRate)) {
            reportBadValue();
            continue;
        }
        boost::shared_ptr<CStkExchangeRateLimit> rate(new CStkExchangeRateLimit());
        rate->m_dCommissionRate = values[0];
        rate->m_dMinCommission = values[1];
        rate->m_dTransFee = values[2];
        // This one is cut to a whole number: "1.5" becomes 1. values[3] serves only for the range
        // test.
        rate->m_dMinTransFee = truncatedInt(parts[3]);
        rate->m_dBidStampTax = values[4];
        rate->m_dAskStampTax = values[5];
        rate->m_nRateOption = option;
        for (const MarketCode& item : keyItems(key)) t.rateLimits.set(item, rate);
    }

#define ZW_HGT_RATE_MEMBER(type, member) &CCustomHGTExchangeRateLimit::member,
    // Part i of the text goes to member i of ZW_HGT_RATES, so reordering that macro changes what
    // existing configuration means.
    static double CCustomHGTExchangeRateLimit::*const kHgtRates[HGT_RATE_PARTS] = {ZW_HGT_RATES(ZW_HGT_RATE_MEMBER)};
#undef ZW_HGT_RATE_MEMBER
    t.hgtRateLimits.clear();
    for (const std::string& key : config->getProperties(SECTION_HGT_RATE_LIMIT)) {
        const std::vector<std::string> parts = utils::splitString(config->read(SECTION_HGT_RATE_LIMIT, key), ",");
        if (parts.size() != HGT_RATE_PARTS) continue;
        double values[HGT_RATE_PARTS];
        for (int i = 0; i < HGT_RATE_PARTS; ++i) values[i] = boost::lexical_cast<double>(parts[i]);
        if (!std::all_of(values, values + HGT_RATE_PARTS, isUsableRate)) {
            reportBadValue();
            continue;
        }
        boost::shared_ptr<CCustomHGTExchangeRateLimit> rate(new CCustomHGTExchangeRateLimit());
        for (int i = 0; i < HGT_RATE_PARTS; ++i) (*rate).*kHgtRates[i] = values[i];
        for (const MarketCode& item : keyItems(key)) t.hgtRateLimits.set(item, rate);
    }
}

namespace {

// The first test that fits decides, so a subscription code is IPO before it can be STOCK or LOAN.
// Any other HGT code counts as STOCK. The results are names that lookUp pairs with the market, so
// they must match the class names written in configuration keys.
const char* orderLimitClass(const std::string& m, const std::string& c) {
    if (isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, m, c, "") || isTypedStock(CATEGORY_NEW_BOND_SUBSCRIPTION, m, c, ""))
        return CLASS_IPO;
    if (isStockCode(m, c) || isHgtMarket(m)) return CLASS_STOCK;
    if (isBondCode(m, c)) return CLASS_LOAN;
    if (isListedFundCode(m, c)) return CLASS_FUND;
    if (isEtfCode(m, c)) return CLASS_ETF;
    if (isGovernmentLoanRepurchaseCode(c)) {
        if (isReverseRepoCode(m, c)) return CLASS_REPURCHASE_IMPAWN;
        if (isShMarket(m) && isCodePrefix203(c)) return CLASS_REPURCHASE_BUYOUT;
        return CLASS_REPURCHASE;
    }
    return CLASS_DEF;
}

// Coarser than orderLimitClass: no IPO class, no HGT case, and one class for all repurchase codes,
// so a rate key "SH-REPURCHASEIMPAWN" is not reached through the class.
const char* rateClass(const std::string& m, const std::string& c) {
    if (isStockCode(m, c)) return CLASS_STOCK;
    if (isBondCode(m, c)) return CLASS_LOAN;
    if (isListedFundCode(m, c)) return CLASS_FUND;
    if (isEtfCode(m, c)) return CLASS_ETF;
    if (isGovernmentLoanRepurchaseCode(c)) return CLASS_REPURCHASE;
    return CLASS_DEF;
}

const char* hgtRateClass(const std::string& m, const std::string& c) {
    if (isHgtMarket(m)) return CLASS_STOCK;
    if (isBondCode(m, c)) return CLASS_LOAN;
    return CLASS_DEF;
}

// The exact entry, else the class entry, else a remembered default of the class.
template <class V, class Classify, class Make>
V lookUp(const DefaultingTable<V>& table, const std::string& market, const std::string& code, Classify classify,
         Make make) {
    const std::string m = utils::toUpper(market), c = utils::toUpper(code);
    V out;
    if (table.find(MarketCode(m, c), out)) return out;
    // For SH 600000 classed as STOCK the search goes (SH, 600000), then (SH, STOCK), then a new
    // default kept under (SH, STOCK). Keeping it under the class, not the code, makes the
    // unconfigured stocks of a market share one default.
    return table.findOrRemember(MarketCode(m, classify(m, c)), make);
}

}  // namespace

ConfigCollector::OrderLimit ConfigCollector::getOrderLimit(const std::string& market, const std::string& code) const {
    // The temporary from tables() lives until the whole expression ends, so the table stays alive
    // during the search.
    return lookUp(tables()->orderLimits, market, code, orderLimitClass,
                  [] { return OrderLimit(DEFAULT_ORDER_LIMIT, DEFAULT_ORDER_UNIT); });
}

// The record returned is the table's own object, shared with other callers, so treat it as
// read-only.
boost::shared_ptr<CStkExchangeRateLimit> ConfigCollector::getRateLimitPtr(std::string market, std::string code) const {
    return lookUp(tables()->rateLimits, market, code, rateClass,
                  [] { return boost::shared_ptr<CStkExchangeRateLimit>(new CStkExchangeRateLimit()); });
}

boost::shared_ptr<CCustomHGTExchangeRateLimit> ConfigCollector::getHGTExchangeRateLimitPtr(std::string market,
                                                                                       std::string code) const {
    return lookUp(tables()->hgtRateLimits, market, code, hgtRateClass,
                  [] { return boost::shared_ptr<CCustomHGTExchangeRateLimit>(new CCustomHGTExchangeRateLimit()); });
}

}  // namespace zavodurez
