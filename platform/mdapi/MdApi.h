#pragma once
// The futures market-data interface the quote server's futures source is written against: the
// records it exchanges, the calls a client makes on an API object and the callbacks it gets.
// A vendor's library can be put behind CThostFtdcMdApi::CreateFtdcMdApi; the build here puts
// the loopback client of the simulated front behind it (LoopbackMdApi.cpp).
//
// Text fields are fixed-size and zero-terminated; a price the source did not give is the
// largest double.
#include <limits>

namespace mdapi {
constexpr double kUnsetPrice = std::numeric_limits<double>::max();
// Reasons given to OnFrontDisconnected.
constexpr int kReasonReadFailed = 4097;
constexpr int kReasonWriteFailed = 4098;
constexpr int kReasonHeartbeatLost = 8193;
constexpr int kReasonHeartbeatNotSent = 8194;
constexpr int kReasonBadMessage = 8195;
}  // namespace mdapi

typedef char TMdDate[9];
typedef char TMdTime[9];
typedef char TMdInstrument[31];
typedef char TMdExchange[9];
typedef char TMdBroker[11];
typedef char TMdUser[16];
typedef char TMdPassword[41];
typedef char TMdErrorText[81];

struct CThostFtdcDepthMarketDataField {
    TMdDate TradingDay;
    TMdInstrument InstrumentID;
    TMdExchange ExchangeID;
    TMdInstrument ExchangeInstID;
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

struct CThostFtdcRspInfoField {
    int ErrorID;
    TMdErrorText ErrorMsg;
};

struct CThostFtdcSpecificInstrumentField {
    TMdInstrument InstrumentID;
};

// The login request and its answer.
struct MdUserLoginRequest {
    TMdDate TradingDay;
    TMdBroker BrokerID;
    TMdUser UserID;
    TMdPassword Password;
};

struct MdUserLoginReply {
    TMdDate TradingDay;
    TMdTime LoginTime;
    TMdBroker BrokerID;
    TMdUser UserID;
};

// Callbacks; they come on the API object's own thread.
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

// One connection to a market-data front. Made by CreateFtdcMdApi, ended by Release (which
// stops its thread: no callback comes once it has returned; never call it from a callback).
// The calls that send return 0 when sent, a negative number otherwise.
class CThostFtdcMdApi {
public:
    // `flowPath` is the directory of the connection's own files.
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

protected:
    virtual ~CThostFtdcMdApi() = default;
};
