#pragma once
// Fixture of the trading-service core tests: the root object with a scripted gateway and a
// recording calculator installed, and stores made and registered under their account keys.
// Everything a test registers or installs is undone in TearDown, so tests share the
// process-wide root object without seeing each other.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "kit/store/PushRecorder.h"
#include "kit/calculator/RecordingCalculator.h"
#include "kit/gateway/ScriptedGateway.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace testkit {

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_core = Dealcore::instance();
        m_dataCenter = m_core->getDataCenter();
        m_oldPrimitive = m_core->getPrimitive();
        m_oldCalculator = m_core->getCalculator();
        m_gateway = boost::make_shared<ScriptedGateway>();
        m_core->setPrimitive(m_gateway);
        m_calculator = boost::make_shared<RecordingCalculator>();
        m_core->setCalculator(m_calculator);
    }

    void TearDown() override {
        // Every store the test made or the data centre holds: its indexes match the records.
        std::vector<CAccountDataPtr> alive = m_dataCenter->getAccounts();
        alive.insert(alive.end(), m_stores.begin(), m_stores.end());
        for (const CAccountDataPtr& store : alive) {
            if (!store) continue;
            EXPECT_EQ("", store->verifyIndexes()) << "indexes of a store at the test's end";
        }
        for (const std::string& key : m_registered) m_dataCenter->removeAccount(key);
        for (const CAccountDataPtr& store : m_stores) store->clear();
        m_stores.clear();
        m_core->setCalculator(m_oldCalculator);
        m_core->setPrimitive(m_oldPrimitive);
    }

    // A store of a new account; registered in the data centre unless told otherwise. The
    // price interval defaults to off so that no timer runs unless a test asks for one.
    CAccountDataPtr makeStore(int brokerType, const std::string& accountId, bool registerIt = true,
                              int priceInterval = CAccountData::PRICE_UPDATE_OFF) {
        CAccountDataPtr store = boost::make_shared<CAccountData>(priceInterval);
        store->setAccountInfo(makeAccountInfo(brokerType, accountId));
        if (registerIt) {
            const std::string key = store->getAccountInfo()->getKey();
            m_dataCenter->addAccount(key, store);
            m_registered.push_back(key);
        }
        m_stores.push_back(store);
        return store;
    }

    // A store of the account's sub-account `sub` ("" for the super account), not registered.
    CAccountDataPtr makeSubAccountStore(int brokerType, const std::string& accountId, const std::string& sub) {
        CAccountDataPtr store = makeStore(brokerType, accountId, false);
        CAccountInfoPtr info = makeAccountInfo(brokerType, accountId);
        info->m_strSubAccountId = sub;
        store->setAccountInfo(info);
        return store;
    }

    DealcorePtr m_core;
    DataCenterPtr m_dataCenter;
    boost::shared_ptr<ScriptedGateway> m_gateway;
    RecordingCalculatorPtr m_calculator;

private:
    IPrimitivePtr m_oldPrimitive;
    CalculatorPtr m_oldCalculator;
    std::vector<std::string> m_registered;
    std::vector<CAccountDataPtr> m_stores;
};

}  // namespace testkit
}  // namespace zavodurez
