#include "Dealcore/base/data/helpers/DataHelper.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "toolbox/DateTime.h"
#include "toolbox/MachineInfo.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

std::string DataHelper::switchMarketName(const std::string& market) {
    if (market == MARKET_NAME_SSE) return MARKET_SH;
    if (market == MARKET_NAME_SZSE) return MARKET_SZ;
    if (market == MARKET_FEED_SHFE) return MARKET_SHFE;
    if (market == MARKET_FEED_CZCE) return MARKET_CZCE;
    if (market == MARKET_FEED_DCE) return MARKET_DCE;
    if (market == MARKET_SHFE) return EXCHANGE_CFFEX;
    return market;
}

bool DataHelper::isInvalidNetValue(double v) { return std::fabs(v) - 1e300 > PRICE_TOLERANCE; }

bool DataHelper::isArbitrage(const std::string& code) { return code.find('&') != std::string::npos; }

bool DataHelper::isArbitrage(const std::string& /*market*/, const std::string& code, std::string& leg1,
                             std::string& leg2, std::string& prefix) {
    const size_t space = code.find(' ');
    const size_t amp = code.find('&');
    if (space != std::string::npos && amp != std::string::npos && space >= 1 && amp >= 1 && amp > space) {
        prefix = code.substr(0, space);
        leg1 = code.substr(space + 1, amp - space - 1);
        leg2 = code.substr(amp + 1);
        return true;
    }
    prefix.clear();
    leg1 = code;
    leg2 = code;
    return false;
}

bool DataHelper::isPeriodArbitrage(const std::string& leg1, const std::string& leg2) {
    for (size_t i = 0; i < leg1.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(leg1[i])) != 0;
        if (i >= leg2.size()) return false;
        if (digit) return std::isdigit(static_cast<unsigned char>(leg2[i])) != 0;
        if (leg1[i] != leg2[i]) return false;
    }
    return true;
}

std::string DataHelper::getNextTradeId(const std::string& id) {
    const size_t pos = id.find('_');
    if (pos == std::string::npos) return id + "_0";
    // Blanks and a sign may lead the counter; an overlong one saturates so that the next one
    // stays within 64 bits.
    long long counter = std::strtoll(id.c_str() + pos + 1, nullptr, 10);
    if (counter == LLONG_MAX) counter = LLONG_MAX - 1;
    return id.substr(0, pos + 1) + std::to_string(counter + 1);
}

namespace {

// The fields of the terminal text that name the machine, not the route: they cannot change while
// the process runs, and reading them (disk and firmware files, processor ids) costs far more
// than the order they go with. Read once, on the first call; the two route fields stay per call.
struct MachineFields {
    std::string guid, cpuIdEx, biosId, diskId, diskName, cpuId, user, diskInfo;
};

const MachineFields& machineFields() {
    static const MachineFields fields = [] {
        const char sep = LOCAL_INFO_SEPARATOR.empty() ? '|' : LOCAL_INFO_SEPARATOR[0];
        MachineFields f;
        // The hardware ids are cleaned of the separator right away.
        f.diskInfo = utils::getDiskInfo();
        f.user = utils::getUserName();
        f.cpuId = utils::getCpuId(true);
        f.diskName = utils::convKeyword(utils::getDiskName(), sep);
        f.diskId = utils::convKeyword(utils::getSimpleDiskId(), sep);
        f.biosId = utils::convKeyword(utils::getBiosId(false), sep);
        f.cpuIdEx = utils::convKeyword(utils::getCpuIdEx(), sep);
        f.guid = utils::getGuid();
        return f;
    }();
    return fields;
}

}  // namespace

std::string DataHelper::genLocalInfo(const std::string& first, const std::string& address) {
    const MachineFields& m = machineFields();
    const std::string ip = utils::getLocalIpTool(address);
    const std::string mac = utils::getLocalMacTool(address);
    return utils::joinString({first, mac, m.guid, m.cpuIdEx, m.biosId, m.diskId, m.diskName, m.cpuId, m.user,
                              m.diskInfo, ip},
                             LOCAL_INFO_SEPARATOR);
}

bool DataHelper::isSuperAccount(const boost::shared_ptr<CAccountInfo>& account) {
    return account->m_strSubAccountId == SUPER_ACCOUNT_SUB_ID;
}

namespace {

// The text as a date YYYYMMDD when it is wholly decimal digits.
bool parseDate(const std::string& text, int& date) {
    if (text.empty() || text.size() > 8) return false;
    date = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        date = date * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string DataHelper::getRepurchaseExpireDate(const boost::shared_ptr<CDealDetail>& deal, int days) {
    if (!deal) return std::string();
    const int term = repoTermDays(deal->m_strInstrumentID);
    int date = 0;
    if (term < 0 || !parseDate(deal->m_strTradeDate, date)) return std::string();
    const int64_t seconds =
        utils::d8_datetimeToSecond(date, 0) + static_cast<int64_t>(days + term) * utils::kSecondsPerDay;
    int expiry = 0, time = 0;
    utils::d8_secondToDateTime(seconds, expiry, time);
    return std::to_string(expiry);
}

}  // namespace zavodurez
