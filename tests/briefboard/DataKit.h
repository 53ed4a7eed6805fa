#pragma once
// Records of the panel's data tests: instructions with parameters on an account, and a scope
// that leaves the user configuration and the client's instruments as it found them.
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "deskclient/ClientServices.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/COrderCommand.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace bbtest {

inline CCodeOrderParamPtr makeParam(const CAccountInfoPtr& account, const std::string& market, const std::string& code,
                                    int volume, int operation = OPT_BUY, const std::string& name = "") {
    CCodeOrderParamPtr p = boost::make_shared<CCodeOrderParam>();
    p->m_account = account;
    p->m_stock = boost::make_shared<CStockInfo>();
    p->m_stock->m_strExchangeID = market;
    p->m_stock->m_strInstrumentID = code;
    p->m_stock->m_strInstrumentName = name;
    p->m_eOperationType = operation;
    p->m_nNum = volume;
    p->m_nDealNum = 0;
    p->m_dFrozenNum = 0;
    p->m_nHedgeFlag = HEDGE_SPECULATION;
    p->m_ePriceType = PRICE_TYPE_LATEST;
    return p;
}

inline COrderCommandPtr makeCommand(int id, int traderType, const std::vector<CCodeOrderParamPtr>& params,
                                    int status = COMMAND_RUNNING) {
    COrderCommandPtr c = boost::make_shared<COrderCommand>();
    c->m_nID = id;
    c->m_eTradeType = traderType;
    c->m_eZwHedgeType = ZW_HEDGE_NONE;
    c->m_eStatus = status;
    c->m_dDeltNum = 0;
    c->m_eStopLossType = STOP_LOSS_NONE;
    c->m_stockParams = params;
    c->m_strSessionTag = "T";
    return c;
}

// A local instruction (no server id) or its server copy.
inline COrderCommandPtr makeKeyed(const std::string& tag, int localId, int id) {
    COrderCommandPtr c = boost::make_shared<COrderCommand>();
    c->m_strSessionTag = tag;
    c->m_nLocalID = localId;
    c->m_nID = id;
    return c;
}

// Restores the user configuration and the module switches it touched.
class UserScope {
public:
    UserScope() : m_saved(*KQ::getUserConfig()) {}
    ~UserScope() {
        *KQ::getUserConfig() = m_saved;
        KQ::CExchangeClient::instance()->clearInstruments();
    }
    KQ::CUserConfig& user() { return *KQ::getUserConfig(); }

private:
    KQ::CUserConfig m_saved;
};

}  // namespace bbtest
}  // namespace zavodurez
