// SubAccount: configuration, status texts, login status, removal, small rules.
#include "Dealcore/base/data/subaccount/SubAccount.h"

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccountKeys.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Changes the stored records through their pointers, so nothing is filed again here. A record of
// the type id that is not of class T keeps its old account.
template <class T>
void restamp(CAccountData& store, const CAccountInfoPtr& account) {
    for (const IDataPtr& d : store.getVector(T::STORE_ID)) {
        boost::shared_ptr<T> record = boost::dynamic_pointer_cast<T>(d);
        if (record) record->m_accountInfo = account;
    }
}

// A difference that isZero accepts as zero counts as no change, so rounding noise does not trigger
// a rewrite.
bool changed(double a, double b) { return !isZero(a - b); }

}  // namespace

// The initialiser list has already set m_config when updateConfig runs, so that run compares the
// configuration with itself: it restamps records and hands on the config text, but sees no changed
// funds, quotas or enable flag.
SubAccount::SubAccount(boost::shared_ptr<CAccountData> data, const CFtConfigAccount& config)
    : m_data(data), m_config(config) {
    updateConfig(config);
}

SubAccount::~SubAccount() {}

// An empty answer means there is no store or no account info; remove() relies on it to stop early.
std::string SubAccount::getTag() {
    CAccountInfoPtr account = getAccountInfo();
    return account ? account->getKey() : std::string();
}

bool SubAccount::needSave() {
    CAccountInfoPtr account = getAccountInfo();
    return account && !DataHelper::isSuperAccount(account);
}

CAccountInfoPtr SubAccount::getAccountInfo() {
    return m_data ? m_data->getAccountInfo() : CAccountInfoPtr();
}

void SubAccount::updateConfig(const CFtConfigAccount& config) {
    if (!m_data) return;
    CAccountData::Lock lock(m_data);
    // Copied before m_config is replaced: the comparisons below need the values of both sides.
    const CFtConfigAccount old = m_config;
    boost::shared_ptr<CAccountDetail> detail = m_data->getAccountDetail();
    const CAccountInfoPtr account = getAccountInfo();
    // Records hold a pointer to their account info, so those loaded or filed under an earlier
    // object are pointed at the present one before anything is calculated.
    restamp<CAccountDetail>(*m_data, account);
    restamp<COrderDetail>(*m_data, account);
    restamp<CDealDetail>(*m_data, account);
    restamp<CPositionDetail>(*m_data, account);
    restamp<CStkCompacts>(*m_data, account);
    const std::string key = account ? account->getKey() : std::string();

    if (account && !DataHelper::isSuperAccount(account)) {
        m_config = config;
        YV_LOG_INFO(boost::format("account config update 1 : %1% %2%, %3%, %4%") % key % (config.m_bEnable ? 1 : 0) %
                    old.m_dLoggedAmount % config.m_dLoggedAmount);
        if (detail) {
            IData::Lock recordLock(detail);
            // Written on a change alone, because the previous balance moves on with trading days:
            // resetting it at each update would throw the account back to its initial funds.
            if (changed(old.m_dInitialFunds, config.m_dInitialFunds)) {
                detail->m_dInitFunds = config.m_dInitialFunds;
                detail->m_dPreBalance = config.m_dInitialFunds;
            }
            boost::shared_ptr<CCreditAccountDetail> credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(detail);
            // Both tests are needed: the record class says whether the quota fields exist, the
            // broker type whether they apply. An unchanged quota is left as the record has it.
            if (credit && brokerTypeOf(detail->m_accountInfo) == BROKER_TYPE_CREDIT) {
                if (changed(old.m_dFinMaxQuota, config.m_dFinMaxQuota)) credit->m_dFinMaxQuota = config.m_dFinMaxQuota;
                if (changed(old.m_dSloMaxQuota, config.m_dSloMaxQuota)) credit->m_dSloMaxQuota = config.m_dSloMaxQuota;
            }
            detail->m_strConfigText = config.m_strConfigText;
        }
    } else {
        YV_LOG_INFO(boost::format("account config update 2 : %1% %2%") % key % (old.m_bEnable ? 1 : 0));
        m_config = config;
    }

    // Runs for super accounts too, and outside the branches above. The text is touched just when
    // the flag flips, so a login message survives other configuration updates.
    if (old.m_bEnable != config.m_bEnable && detail) {
        IData::Lock recordLock(detail);
        detail->m_strStatusMsg = getStatus(config.m_bEnable, detail->m_strStatusMsg);
    }

    // Until the store is initialised the new values merely stay in the configuration and the funds
    // record; no calculation or save starts from a half-built store here.
    if (m_data->initialized()) {
        boost::shared_ptr<Calculator> calculator = coreCalculator();
        if (calculator) {
            calculator->calcAccountDetail(m_data);
        } else {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccount::updateConfig : no calculator, %s",
                      key.c_str());
        }
        // Comes after the calculation so that the store is handed the new figures. It also runs
        // without a calculator, as the configured values may have changed.
        if (detail) m_data->updateData(detail, false);
        save();
    }
}

CFtConfigAccount SubAccount::getConfig() const {
    const CAccountInfoPtr account = m_data ? m_data->getAccountInfo() : CAccountInfoPtr();
    YV_LOG_DEBUG(boost::format("account config get 1 : %1% %2%") % (account ? account->getKey() : std::string()) %
                 (m_config.m_bEnable ? 1 : 0));
    return m_config;
}

// Disabling wins over any text. Enabling replaces just the disabled text: current "已停用" becomes
// "账号启用", while any other message comes back unchanged.
std::string SubAccount::getStatus(bool enabled, const std::string& current) {
    static const std::string DISABLED = "已停用";
    if (!enabled) return DISABLED;
    if (current == DISABLED) return "账号启用";
    return current;
}

// The account argument is used just when a funds record has to be created; an existing record
// keeps its own. The status is written into the account info object, so whoever shares that
// pointer sees it. A disabled account shows the disabled text whatever text is passed.
void SubAccount::setLoginStatus(int loginStatus, const std::string& text, CAccountInfoPtr account) {
    if (!m_data) return;
    CAccountData::Lock lock(m_data);
    boost::shared_ptr<CAccountDetail> detail = m_data->getAccountDetail();
    if (!detail) {
        detail = boost::make_shared<CAccountDetail>();
        detail->m_accountInfo = account;
        m_data->setData(detail);
    }
    IData::Lock recordLock(detail);
    if (detail->m_accountInfo) detail->m_accountInfo->m_eLoginStatus = loginStatus;
    detail->m_strStatusMsg = getStatus(m_config.m_bEnable, text);
}

// Clears persisted data and leaves the store in memory as it is. An empty key ends the call, since
// the names below would then belong to no account.
void SubAccount::remove() {
    const std::string key = getTag();
    if (key.empty()) return;
    persist::CPersistService* service = persist::CPersistService::instance();
    service->removeData(subaccount::TRADE_TABLE, subaccount::detailsKey(key));
    service->removeData(subaccount::TRADE_TABLE, key);
    // The per-type lists go too: a sub-account created again under this key must not find
    // the old records.
    for (int type : subaccount::DETAIL_TYPES) {
        const std::string prefix = subaccount::detailsKey(type, key);
        // The page count has to be read before its entry is removed, or the pages could no longer
        // be found. A size of 3 removes pages 0, 1 and 2; a missing size field counts as 0 pages.
        const bson::BSONObj size = service->readData(subaccount::TRADE_TABLE, prefix + KEY_SPLITTER + "size");
        int pages = size.hasField("size") ? size.getField("size").numberInt() : 0;
        for (int page = 0; page < pages; ++page)
            service->removeData(subaccount::TRADE_TABLE, prefix + std::to_string(page));
        service->removeData(subaccount::TRADE_TABLE, prefix + KEY_SPLITTER + "size");
    }
}

// Swaps the first three characters and keeps the next three: with "600" mapped to "730", "600123"
// becomes "730123". Characters after the sixth are dropped. A code shorter than three characters
// or an unknown prefix gives an empty string.
std::string SubAccount::getSubStockSH(std::string code) {
    if (code.size() < 3) return std::string();
    const std::string prefix = code.substr(0, 3);
    const std::string rest = code.substr(3, 3);
    std::map<std::string, std::string>::const_iterator it = m_subStock[0].find(prefix);
    return it == m_subStock[0].end() ? std::string() : it->second + rest;
}

// Scales a position to the share a / b, in place. With a = 1, b = 4, n = 1000 and a market value
// of 8000, the volume becomes 250, every value field 2000 and the open price 2000 / 250 = 8.
void SubAccount::updateSubPosition(boost::shared_ptr<CPositionDetail>& position, double a, double b, int n) {
    if (!position) return;
    const double ratio = a / b;
    const int volume = static_cast<int>(saturateToInt32(ratio * n, 0));
    position->m_nVolume = volume;
    const double value = position->m_dMarketValue * ratio;
    position->m_dMarketValue = value;
    position->m_dInstrumentValue = value;
    position->m_dOpenCost = value;
    position->m_dMargin = value;
    position->m_dPositionCost = value;
    // A share that comes to no volume gets price 0 in place of a division by zero.
    position->m_dOpenPrice = volume != 0 ? value / volume : 0.0;
    position->m_dFloatProfit = 0.0;
    // The whole share is frozen and none of it usable, so the volume fields agree with each other.
    position->m_nFrozenVolume = volume;
    position->m_nYesterdayVolume = volume;
    position->m_nCanUseVolume = 0;
    position->m_nCanUseVolume2 = 0;
}

// Gives positions the tag of the deal that opened them. A position without any tag, or without
// volume, is passed over, so this replaces tags and never adds a first one.
void SubAccount::fillPositionTag() {
    if (!m_data) return;
    const std::vector<IDataPtr> positions = m_data->getVector(CPositionDetail::STORE_ID);
    const std::vector<IDataPtr> deals = m_data->getVector(CDealDetail::STORE_ID);
    for (const IDataPtr& p : positions) {
        boost::shared_ptr<CPositionDetail> position = boost::dynamic_pointer_cast<CPositionDetail>(p);
        if (!position || !position->m_orderTag || position->m_nVolume <= 0) continue;
        for (const IDataPtr& d : deals) {
            boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(d);
            // Trade id alone is not enough: exchange, instrument and direction have to agree as
            // well, and a closing deal never qualifies. The first match in the store's order wins.
            if (deal && deal->m_orderTag && deal->m_nOffsetFlag == OFFSET_OPEN &&
                deal->m_strTradeID == position->m_strTradeID && deal->m_strExchangeID == position->m_strExchangeID &&
                deal->m_strInstrumentID == position->m_strInstrumentID &&
                deal->m_nDirection == position->m_nDirection) {
                position->m_orderTag = deal->m_orderTag;
                break;
            }
        }
    }
}

}  // namespace zavodurez
