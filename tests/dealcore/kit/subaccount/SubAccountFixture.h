#pragma once
// Calculator fixture with sub-accounts: registered stores of a secondary id (never a super
// account) holding a funds record, saved into a scratch persistence file.
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/store/PersistFile.h"
#include "recstore/records/CFtConfigAccount.h"

namespace zavodurez {
namespace testkit {

class SubAccountFixture : public CalculatorFixture {
protected:
    boost::shared_ptr<SubAccount> subAccount(int brokerType, const std::string& id) {
        CAccountDataPtr store = startedStore(brokerType, id);
        CAccountInfoPtr info = boost::make_shared<CAccountInfo>(*store->getAccountInfo());
        info->m_strSubAccountId = "S1";
        store->setAccountInfo(info);
        store->setData(fundedDetail(info, 100000.0));
        store->setTradeDate("20260302");
        CFtConfigAccount config;
        config.m_bEnable = true;
        config.m_dInitialFunds = 100000.0;
        return boost::make_shared<SubAccount>(store, config);
    }

    PersistFile m_persist;
};

}  // namespace testkit
}  // namespace zavodurez
