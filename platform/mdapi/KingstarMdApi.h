#pragma once
// The second futures market-data interface the quote server's second futures source is written
// against. Its main interface follows the one of MdApi.h (records of the same field names, a
// wider instrument code); besides it has an extension, opened on the API object, that
// subscribes instruments by (exchange, code) pair in batches and answers through its own
// callbacks. A vendor's library can be put behind KingstarAPI::CThostFtdcMdApi::CreateFtdcMdApi;
// the build here puts the loopback client of the simulated front behind it
// (KingstarLoopbackMdApi.cpp).
//
// Text fields are fixed-size and zero-terminated; a price the source did not give is the
// largest double.
#include "mdapi/MdApi.h"

namespace KingstarAPI {

typedef char TKSInstrument[81];
typedef char TKSExchange[9];

// Kind of extension that subscribes market data by (exchange, code) pair.
constexpr int kExtensionMarketData = 3;

using ::CThostFtdcRspInfoField;
using ::MdUserLoginReply;
using ::MdUserLoginRequest;

struct CThostFtdcDepthMarketDataField {
    TMdDate TradingDay;
    TKSInstrument InstrumentID;
    TMdExchange ExchangeID;
    TKSInstrument ExchangeInstID;
    double LastPrice;
    double PreSettlementPrice;
    double PreClosePrice;
    double PreOpenInterest;
    double OpenPrice;
    double HighestPrice;
    double LowestPrice;
    int Volume;
    double Turnover;
    double OpenInterest;
    double ClosePrice;
    double SettlementPrice;
    double UpperLimitPrice;
    double LowerLimitPrice;
    double PreDelta;
    double CurrDelta;
    TMdTime UpdateTime;
    int UpdateMillisec;
    double BidPrice1;
    int BidVolume1;
    double AskPrice1;
    int AskVolume1;
    double BidPrice2;
    int BidVolume2;
    double AskPrice2;
    int AskVolume2;
    double BidPrice3;
    int BidVolume3;
    double AskPrice3;
    int AskVolume3;
    double BidPrice4;
    int BidVolume4;
    double AskPrice4;
    int AskVolume4;
    double BidPrice5;
    int BidVolume5;
    double AskPrice5;
    int AskVolume5;
    double AveragePrice;
    TMdDate ActionDay;
};

struct CThostFtdcSpecificInstrumentField {
    TKSInstrument InstrumentID;
};

// One instrument of an extension subscription: its code, then its exchange.
struct CKSSpecificInstrumentField {
    TKSInstrument InstrumentID;
    TKSExchange ExchangeID;
};

// Callbacks of the main interface; they come on the API object's own thread.
class CThostFtdcMdSpi {
public:
    virtual ~CThostFtdcMdSpi() = default;
    virtual void OnFrontConnected() {}
    virtual void OnFrontDisconnected(int /*reason*/) {}
    virtual void OnHeartBeatWarning(int /*seconds*/) {}
    virtual void OnRspUserLogin(MdUserLoginReply* /*reply*/, CThostFtdcRspInfoField* /*info*/, int /*requestId*/,
                                bool /*last*/) {}
    virtual void OnRspUserLogout(MdUserLoginReply* /*reply*/, CThostFtdcRspInfoField* /*info*/, int /*requestId*/,
                                 bool /*last*/) {}
    virtual void OnRspError(CThostFtdcRspInfoField* /*info*/, int /*requestId*/, bool /*last*/) {}
    virtual void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* /*instrument*/, CThostFtdcRspInfoField* /*info*/,
                                    int /*requestId*/, bool /*last*/) {}
    virtual void OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* /*instrument*/,
                                      CThostFtdcRspInfoField* /*info*/, int /*requestId*/, bool /*last*/) {}
    virtual void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* /*record*/) {}
};

// Callbacks of the extension, on the API object's thread as well.
class CKSVocMdSpi {
public:
    virtual ~CKSVocMdSpi() = default;
    virtual void OnRspSubKSMarketData(CKSSpecificInstrumentField* /*instrument*/, CThostFtdcRspInfoField* /*info*/,
                                      int /*requestId*/, bool /*last*/) {}
    virtual void OnRspUnSubKSMarketData(CKSSpecificInstrumentField* /*instrument*/, CThostFtdcRspInfoField* /*info*/,
                                        int /*requestId*/, bool /*last*/) {}
};

// The extension: subscriptions by (exchange, code) pair, a batch a call. Both calls return 0
// when sent. It belongs to its API object and ends with it.
class CKSVocMdApi {
public:
    virtual int SubscribeKSMarketData(CKSSpecificInstrumentField* instruments[], int count) = 0;
    virtual int UnSubscribeKSMarketData(CKSSpecificInstrumentField* instruments[], int count) = 0;

protected:
    virtual ~CKSVocMdApi() = default;
};

// One connection to a market-data front. Made by CreateFtdcMdApi, ended by Release (which
// stops its thread: no callback comes once it has returned; never call it from a callback).
// Once RegisterSpi has replaced a callback object, no callback of the API reaches the old one
// (except the callback RegisterSpi is called from), so a client may unregister and go.
class CThostFtdcMdApi {
public:
    static CThostFtdcMdApi* CreateFtdcMdApi(const char* flowPath, bool useUdp, bool multicast);

    virtual void Release() = 0;
    // Starts connecting to the registered front; reconnects by itself after a drop.
    virtual void Init() = 0;
    virtual int Join() = 0;
    virtual const char* GetTradingDay() = 0;
    // "tcp://host:port".
    virtual void RegisterFront(const char* address) = 0;
    virtual void RegisterSpi(CThostFtdcMdSpi* spi) = 0;
    virtual int SubscribeMarketData(char* codes[], int count) = 0;
    virtual int UnSubscribeMarketData(char* codes[], int count) = 0;
    virtual int ReqUserLogin(MdUserLoginRequest* request, int requestId) = 0;
    virtual int ReqUserLogout(MdUserLoginRequest* request, int requestId) = 0;
    // The extension of `kind` (kExtensionMarketData) whose answers go to `spi`; null when the
    // API has none of that kind. Asking again replaces the extension's callbacks.
    virtual CKSVocMdApi* OpenExtension(CKSVocMdSpi* spi, int kind) = 0;

protected:
    virtual ~CThostFtdcMdApi() = default;
};

}  // namespace KingstarAPI
