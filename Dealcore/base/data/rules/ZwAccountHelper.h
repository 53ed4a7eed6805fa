#pragma once
// Account keys, small market rules and the plausibility and value of an account's funds
// record: free functions of the trading service. No state, no centre read; any thread.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"
#include "recstore/RecordEnums.h"
#include "recstore/TypeManager.h"
#include "toolbox/Bson.h"

namespace zavodurez {

class CAccountInfo;
class CAccountDetail;
class CCalcInfo;
class CProduct;
class LoginReq;

// --- record lists in BSON arrays ---

// Appends the record as the array's next object element (an empty object for a null record).
inline void appendIDataToArray(bson::BSONArrayBuilder& array, const IDataPtr& data) {
    bson::BSONObjBuilder element(array.subobjStart());
    if (data) data->appendElements(element);
    element.done();
}
// The record that the element's embedded document describes (empty when it names no class or
// the element is no document).
inline void bsonElementToIData(const bson::BSONElement& element, IDataPtr& out) {
    out = TypeManager::instance()->parse(element);
}

// --- account identity ---

// The account's record key; "" for a null pointer.
// The key of a fee record: market ____ code ____ account key (nothing after the second
// separator without an account).
DEALCORE_EXPORT std::string instrumentFeeKey(const boost::shared_ptr<CAccountInfo>& account, const std::string& market,
                                             const std::string& code);
DEALCORE_EXPORT std::string genAccountKey(const CAccountInfo& account);
DEALCORE_EXPORT std::string genAccountKey(const boost::shared_ptr<CAccountInfo>& account);
// The five identity parts each followed by "____"; the pointer must not be null.
DEALCORE_EXPORT std::string genParentAccountKey(const CAccountInfo& account);
DEALCORE_EXPORT std::string genParentAccountKey(const boost::shared_ptr<CAccountInfo>& account);
// Always a new record; a key of fewer than five parts gives a default record.
DEALCORE_EXPORT boost::shared_ptr<CAccountInfo> keyToAccountInfo(const std::string& key);
// The sub-account id when there is one, else the account id; "" for a null pointer.
DEALCORE_EXPORT std::string accountDisplayID(const CAccountInfo& account);
DEALCORE_EXPORT std::string accountDisplayID(const boost::shared_ptr<CAccountInfo>& account);
// Broker-type display name followed by the display id; "" for a null pointer.
DEALCORE_EXPORT std::string accountLogDisplayID(const CAccountInfo& account);
DEALCORE_EXPORT std::string accountLogDisplayID(const boost::shared_ptr<CAccountInfo>& account);
// The account's broker type (EZWBrokerType); 0 for a null pointer. The second form reads
// the account of any record that carries one in m_accountInfo.
DEALCORE_EXPORT int brokerTypeOf(const boost::shared_ptr<CAccountInfo>& account);
template <class Record>
int brokerTypeOf(const Record& record) {
    return brokerTypeOf(record.m_accountInfo);
}
// Login request of a copy of the account.
DEALCORE_EXPORT boost::shared_ptr<LoginReq> genReqByAccount(const CAccountInfo& account);
// Login request sharing the given account; the pointer must not be null.
DEALCORE_EXPORT boost::shared_ptr<LoginReq> genReqByAccount(const boost::shared_ptr<CAccountInfo>& account);

// --- account values ---

// Whether a funds record from the broker is plausible against its reference asset value;
// any non-zero `strict` tests strictly (the broker connection is not logged in).
DEALCORE_EXPORT bool isAccountDetailTrustable(const boost::shared_ptr<CAccountDetail>& detail, int strict);
// Net asset value by broker type; with `tagOut` the value's source tag and the value as text.
DEALCORE_EXPORT double getAccountNavValue(const boost::shared_ptr<CAccountDetail>& detail, std::string* tagOut);
// The profit as the account's profit rule counts it.
DEALCORE_EXPORT double getProfit(double profit, const boost::shared_ptr<CCalcInfo>& calcInfo);

// --- market rules ---

DEALCORE_EXPORT bool isBrokerTypeMatchExchange(int brokerType, const std::string& market);
// Appends the markets that the broker type trades; the list is not cleared.
DEALCORE_EXPORT void getMarketsByBrokerType(std::vector<std::string>& markets, EZWBrokerType brokerType);
// The market keeps today's and yesterday's positions apart.
DEALCORE_EXPORT bool isDistinguishDay(const std::string& market);
// Direction of the position that an order closes; an opening order keeps its direction.
DEALCORE_EXPORT EEntrustBS revertClose(EEntrustBS direction, EOffset_Flag_Type offset);
// Display text of an exchange status character; "" for an unknown one.
DEALCORE_EXPORT std::string exchangeStatusToString(int status);
DEALCORE_EXPORT bool isFairTrade(EZwTraderType traderType, const boost::shared_ptr<CProduct>& product);
DEALCORE_EXPORT bool isRunFastFlow(EZwTraderType traderType, EZwHedgeType hedgeType,
                                   const boost::shared_ptr<CProduct>& product);

// Stock, credit, Stock Connect and NEEQ accounts value positions like shares.
inline bool isStockLikeBroker(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_HGT ||
           brokerType == BROKER_TYPE_NEEQ;
}

}  // namespace zavodurez
