// SubAccount: fee records and exchange states taken into the own store.
#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentFee.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

// Takes a fee record into this account: merged by the data centre, passed to the calculator, then
// filed. A missing data centre or calculator is logged and only its own step is skipped, so the
// record is filed all the same.
void SubAccount::onAccountInstrument(boost::shared_ptr<CInstrumentFee> fee) {
    const CAccountInfoPtr account = getAccountInfo();
    if (!m_data || !fee || !account) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccount::onAccountInstrument : %s",
                  fee ? "no account" : "no fee record");
        return;
    }
    boost::shared_ptr<CInstrumentFee> own = fee;
    // The account is written into the record below, so an ordinary account works on its own copy
    // and leaves the account field of the caller's record alone. A super account goes on with the
    // very record it was given.
    if (!DataHelper::isSuperAccount(account)) {
        own = boost::dynamic_pointer_cast<CInstrumentFee>(fee->copy());
        if (!own) return;
        own->m_accountInfo = account;
    }
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    if (!dataCenter) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccount::onAccountInstrument : no data centre, %s",
                  getTag().c_str());
    } else if (brokerTypeOf(account) == BROKER_TYPE_FUTURE) {
        dataCenter->testMergeFutureInstrumentFee(account, own);
    } else {
        // Every broker type other than futures takes the stock merge, stock options included.
        dataCenter->testMergeStockInstrumentFee(account, own);
    }
    boost::shared_ptr<Calculator> calculator = coreCalculator();
    if (!calculator) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccount::onAccountInstrument : no calculator, %s",
                  getTag().c_str());
    } else if (calculator->updateFee(m_data, own)) {
        save();
    }
    m_data->updateData(own, false);
}

void SubAccount::onExchangeStatus(boost::shared_ptr<CExchangeStatus> status) {
    if (!m_data) return;
    m_data->updateData(status, false);
    // The account is looked up only for the trace line; the status is filed whether or not there
    // is one.
    const CAccountInfoPtr account = getAccountInfo();
    if (account && status)
        YV_DBGLOG(DBG_RECALC, boost::format("SubAccount::onExchangeStatus %1% %2% %3%") % accountDisplayID(*account) %
                                  status->m_strExchangeID % status->m_eExchangeStatus);
}

}  // namespace zavodurez
