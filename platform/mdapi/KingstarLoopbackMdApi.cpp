// The second interface's API object of this build: the loopback client of the simulated front
// (LoopbackMdApi.cpp) behind the second interface. Records and answers are carried over field
// by field; the extension's pairs go to the front by code (the front routes by code), and the
// answers to codes subscribed through it come back through the extension's callbacks with
// their exchange. The front's wire takes codes of up to the first interface's width (30).
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mdapi/DepthText.h"
#include "mdapi/KingstarDepth.h"

namespace mdapi {

namespace {

namespace ks = KingstarAPI;

template <std::size_t N>
std::string fieldText(const char (&f)[N]) {
    return std::string(f, strnlen(f, N));
}

class KingstarLoopbackApi : public ks::CThostFtdcMdApi, private ::CThostFtdcMdSpi, private ks::CKSVocMdApi {
public:
    explicit KingstarLoopbackApi(::CThostFtdcMdApi* inner) : m_inner(inner) { m_inner->RegisterSpi(this); }

    void Release() override {
        m_inner->RegisterSpi(nullptr);
        m_inner->Release();
        delete this;
    }
    void Init() override { m_inner->Init(); }
    int Join() override { return m_inner->Join(); }
    const char* GetTradingDay() override { return m_inner->GetTradingDay(); }
    void RegisterFront(const char* address) override { m_inner->RegisterFront(address); }
    void RegisterSpi(ks::CThostFtdcMdSpi* spi) override {
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        m_spi = spi;
        if (!spi) m_extensionSpi = nullptr;
    }
    int SubscribeMarketData(char* codes[], int count) override { return m_inner->SubscribeMarketData(codes, count); }
    int UnSubscribeMarketData(char* codes[], int count) override { return m_inner->UnSubscribeMarketData(codes, count); }
    int ReqUserLogin(MdUserLoginRequest* request, int requestId) override {
        return m_inner->ReqUserLogin(request, requestId);
    }
    int ReqUserLogout(MdUserLoginRequest* request, int requestId) override {
        return m_inner->ReqUserLogout(request, requestId);
    }
    ks::CKSVocMdApi* OpenExtension(ks::CKSVocMdSpi* spi, int kind) override {
        if (kind != ks::kExtensionMarketData) return nullptr;
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        m_extensionSpi = spi;
        return this;
    }

private:
    ~KingstarLoopbackApi() override = default;

    // The extension.
    int SubscribeKSMarketData(ks::CKSSpecificInstrumentField* instruments[], int count) override {
        return sendPairs(instruments, count, true);
    }
    int UnSubscribeKSMarketData(ks::CKSSpecificInstrumentField* instruments[], int count) override {
        return sendPairs(instruments, count, false);
    }
    int sendPairs(ks::CKSSpecificInstrumentField* instruments[], int count, bool subscribe) {
        if (!instruments || count < 0) return -1;
        std::vector<std::string> codes;
        for (int i = 0; i < count; ++i) {
            if (!instruments[i]) return -1;
            codes.push_back(fieldText(instruments[i]->InstrumentID));
            // The front's answers and records could not name a longer code.
            if (codes.back().empty() || codes.back().size() >= sizeof(TMdInstrument)) return -1;
        }
        {
            std::lock_guard<std::mutex> lock(m_pairMutex);
            for (int i = 0; i < count; ++i) m_pairs[codes[i]] = fieldText(instruments[i]->ExchangeID);
        }
        std::vector<char*> list;
        for (std::string& c : codes) list.push_back(&c[0]);
        return subscribe ? m_inner->SubscribeMarketData(list.data(), count)
                         : m_inner->UnSubscribeMarketData(list.data(), count);
    }

    // The loopback client's callbacks, passed on.
    void OnFrontConnected() override {
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        if (m_spi) m_spi->OnFrontConnected();
    }
    void OnFrontDisconnected(int reason) override {
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        if (m_spi) m_spi->OnFrontDisconnected(reason);
    }
    void OnHeartBeatWarning(int seconds) override {
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        if (m_spi) m_spi->OnHeartBeatWarning(seconds);
    }
    void OnRspUserLogin(MdUserLoginReply* reply, CThostFtdcRspInfoField* info, int requestId, bool last) override {
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        if (m_spi) m_spi->OnRspUserLogin(reply, info, requestId, last);
    }
    void OnRspError(CThostFtdcRspInfoField* info, int requestId, bool last) override {
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        if (m_spi) m_spi->OnRspError(info, requestId, last);
    }
    void OnRspSubMarketData(::CThostFtdcSpecificInstrumentField* instrument, CThostFtdcRspInfoField* info, int requestId,
                            bool last) override {
        answer(instrument, info, requestId, last, true);
    }
    void OnRspUnSubMarketData(::CThostFtdcSpecificInstrumentField* instrument, CThostFtdcRspInfoField* info,
                              int requestId, bool last) override {
        answer(instrument, info, requestId, last, false);
    }
    void OnRtnDepthMarketData(::CThostFtdcDepthMarketDataField* record) override {
        if (!record) return;
        ks::CThostFtdcDepthMarketDataField k = widenDepth(*record);
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        if (m_spi) m_spi->OnRtnDepthMarketData(&k);
    }

    void answer(::CThostFtdcSpecificInstrumentField* instrument, CThostFtdcRspInfoField* info, int requestId, bool last,
                bool subscribe) {
        const std::string code = instrument ? fieldText(instrument->InstrumentID) : std::string();
        bool paired = false;
        ks::CKSSpecificInstrumentField pair;
        std::memset(&pair, 0, sizeof pair);
        {
            std::lock_guard<std::mutex> lock(m_pairMutex);
            auto it = m_pairs.find(code);
            if (it != m_pairs.end()) {
                paired = true;
                copyField(pair.InstrumentID, code);
                copyField(pair.ExchangeID, it->second);
                if (!subscribe) m_pairs.erase(it);
            }
        }
        std::lock_guard<std::recursive_mutex> lock(m_spiMutex);
        if (paired && m_extensionSpi) {
            if (subscribe)
                m_extensionSpi->OnRspSubKSMarketData(&pair, info, requestId, last);
            else
                m_extensionSpi->OnRspUnSubKSMarketData(&pair, info, requestId, last);
            return;
        }
        if (!m_spi) return;
        ks::CThostFtdcSpecificInstrumentField wide;
        copyField(wide.InstrumentID, code);
        if (subscribe)
            m_spi->OnRspSubMarketData(instrument ? &wide : nullptr, info, requestId, last);
        else
            m_spi->OnRspUnSubMarketData(instrument ? &wide : nullptr, info, requestId, last);
    }

    ::CThostFtdcMdApi* m_inner;
    // Held while a callback runs, so that RegisterSpi returns only when the old one is done.
    std::recursive_mutex m_spiMutex;
    ks::CThostFtdcMdSpi* m_spi = nullptr;
    ks::CKSVocMdSpi* m_extensionSpi = nullptr;
    std::mutex m_pairMutex;  // m_pairs: the exchange of each code subscribed through the extension
    std::map<std::string, std::string> m_pairs;
};

}  // namespace

}  // namespace mdapi

KingstarAPI::CThostFtdcMdApi* KingstarAPI::CThostFtdcMdApi::CreateFtdcMdApi(const char* flowPath, bool useUdp,
                                                                             bool multicast) {
    ::CThostFtdcMdApi* inner = ::CThostFtdcMdApi::CreateFtdcMdApi(flowPath, useUdp, multicast);
    return inner ? new mdapi::KingstarLoopbackApi(inner) : nullptr;
}
