#include "mdapi/KingstarDepth.h"

#include <cstring>
#include <string>

#include "mdapi/DepthText.h"

namespace mdapi {

namespace {
template <std::size_t N>
std::string fieldText(const char (&f)[N]) {
    return std::string(f, strnlen(f, N));
}
}  // namespace

KingstarAPI::CThostFtdcDepthMarketDataField widenDepth(const ::CThostFtdcDepthMarketDataField& d) {
    KingstarAPI::CThostFtdcDepthMarketDataField k;
    std::memset(&k, 0, sizeof k);
#define KS_TEXT(f) copyField(k.f, fieldText(d.f))
#define KS_COPY(f) k.f = d.f
#define KS_LEVEL(n) KS_COPY(BidPrice##n), KS_COPY(BidVolume##n), KS_COPY(AskPrice##n), KS_COPY(AskVolume##n)
    KS_TEXT(TradingDay), KS_TEXT(InstrumentID), KS_TEXT(ExchangeID), KS_TEXT(ExchangeInstID);
    KS_COPY(LastPrice), KS_COPY(PreSettlementPrice), KS_COPY(PreClosePrice), KS_COPY(PreOpenInterest);
    KS_COPY(OpenPrice), KS_COPY(HighestPrice), KS_COPY(LowestPrice), KS_COPY(Volume), KS_COPY(Turnover);
    KS_COPY(OpenInterest), KS_COPY(ClosePrice), KS_COPY(SettlementPrice), KS_COPY(UpperLimitPrice);
    KS_COPY(LowerLimitPrice), KS_COPY(PreDelta), KS_COPY(CurrDelta), KS_TEXT(UpdateTime), KS_COPY(UpdateMillisec);
    KS_LEVEL(1), KS_LEVEL(2), KS_LEVEL(3), KS_LEVEL(4), KS_LEVEL(5);
    KS_COPY(AveragePrice), KS_TEXT(ActionDay);
#undef KS_LEVEL
#undef KS_COPY
#undef KS_TEXT
    return k;
}

}  // namespace mdapi
