#pragma once
// IPrimitive: the broker gateway. The host derives its gateway from it and installs it with
// Dealcore::setPrimitive; the service fetches it from the root object at each use. Every
// broker operation has three forms (asynchronous with a callback, _sync with out values, and
// the on_ handler); the defaults do nothing. Stateless: any thread may call it, and a gateway
// may call the callbacks on a thread of its own.
//
// The order of the virtual operations is the contract with the host's gateway. There is no
// virtual destructor: a gateway is owned by a shared pointer made from its concrete type.
#include <stdint.h>

#include <string>
#include <utility>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"
#include "toolbox/Bson.h"
#include "toolbox/YVError.h"

namespace zavodurez {

class CAccountInfo;
class CPriceData;
class CQuoteRequest;

// Completion of an asynchronous broker operation: (error, response record).
typedef boost::function<void(utils::YVError, IDataPtr)> PrimitiveCallback;
// Called with each new quote of a subscribed instrument.
typedef boost::function<void(boost::shared_ptr<CPriceData>)> QuoteCallback;

// The three forms of one broker operation.
#define ZW_PRIMITIVE_OPERATION(name)                                                                   \
    virtual void name(boost::shared_ptr<CAccountInfo> account, IDataPtr request,                      \
                      const PrimitiveCallback& callback, bool flag1, bool flag2) {}                  \
    virtual void name##_sync(boost::shared_ptr<CAccountInfo> account, IDataPtr request,               \
                             IDataPtr& response, utils::YVError* error) {}                            \
    virtual void on_##name(bson::BSONObj request, bson::BSONObj response, bool flag,                  \
                           PrimitiveCallback& callback) {}

#ifdef __GNUC__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

class DEALCORE_EXPORT IPrimitive {
public:
    IPrimitive() {}
    IPrimitive(const IPrimitive&) {}
    IPrimitive& operator=(const IPrimitive&) { return *this; }

    // slots 0..89
    ZW_PRIMITIVE_OPERATION(order)
    ZW_PRIMITIVE_OPERATION(cancel)
    ZW_PRIMITIVE_OPERATION(login)
    ZW_PRIMITIVE_OPERATION(logout)
    ZW_PRIMITIVE_OPERATION(queryStockholder)
    ZW_PRIMITIVE_OPERATION(queryFund)
    ZW_PRIMITIVE_OPERATION(queryAccount)
    ZW_PRIMITIVE_OPERATION(queryOrder)
    ZW_PRIMITIVE_OPERATION(queryBusiness)
    ZW_PRIMITIVE_OPERATION(queryPosition)
    ZW_PRIMITIVE_OPERATION(queryCombinePosition)
    ZW_PRIMITIVE_OPERATION(transfer)
    ZW_PRIMITIVE_OPERATION(queryInstrumentCommissionRate)
    ZW_PRIMITIVE_OPERATION(queryTransferBank)
    ZW_PRIMITIVE_OPERATION(queryTransferSerial)
    ZW_PRIMITIVE_OPERATION(queryBankAmount)
    ZW_PRIMITIVE_OPERATION(queryExchange)
    ZW_PRIMITIVE_OPERATION(queryInstrument)
    ZW_PRIMITIVE_OPERATION(queryInstrumentMarginRate)
    ZW_PRIMITIVE_OPERATION(querySettlementInfo)
    ZW_PRIMITIVE_OPERATION(queryInvestor)
    ZW_PRIMITIVE_OPERATION(updateUserPassword)
    ZW_PRIMITIVE_OPERATION(updateTradingAccountPassword)
    ZW_PRIMITIVE_OPERATION(quit)
    ZW_PRIMITIVE_OPERATION(prepareInstrument)
    ZW_PRIMITIVE_OPERATION(queryDelivery)
    ZW_PRIMITIVE_OPERATION(queryAccountStatement)
    ZW_PRIMITIVE_OPERATION(queryOrderInfo)
    ZW_PRIMITIVE_OPERATION(queryBankInfo)
    ZW_PRIMITIVE_OPERATION(queryCoveredStockPosition)

    // 90: returns the subscription id, -1 by default (the callback is then never called).
    virtual int64_t subscribeQuote(int platformId, std::string market, std::string code,
                                   const QuoteCallback& callback);
    // 91: ends the subscription of that id.
    virtual void unSubscribeQuote(int platformId, std::string market, std::string code, int64_t subscriptionId);
    // 92: the latest quote, empty when there is none.
    virtual boost::shared_ptr<CPriceData> queryQuote(int platformId, std::string market, std::string code);
    // 93..97
    virtual std::string getSessionTag(boost::shared_ptr<CAccountInfo> account);
    virtual int64_t getRequestId(boost::shared_ptr<CAccountInfo> account);
    // Seconds since 1970-01-01 00:00 UTC.
    virtual int64_t getCurrentTime() const;
    virtual std::string getOrderAddr() const;
    // Terminal information text built from the order address of the installed gateway.
    virtual std::string getTaskLocalInfo(std::pair<int, int> info) const;

    // Subscribes through subscribeQuote and wraps the id (whatever it is, -1 included) in a
    // handle; releasing the handle's last owner ends the subscription.
    boost::shared_ptr<CQuoteRequest> subQuote(int platformId, std::string market, std::string code,
                                              const QuoteCallback& callback);
};

#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif

#undef ZW_PRIMITIVE_OPERATION

typedef boost::shared_ptr<IPrimitive> IPrimitivePtr;

}  // namespace zavodurez
