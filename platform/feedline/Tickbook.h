#pragma once
// Quote records of the upstream road: connection information of an upstream endpoint, the
// series a client asks for, and the quote the upstream sends for it. Plain values.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "toolbox/Bson.h"

namespace quoter {

// A price the source did not give.
constexpr double kUnsetPrice = std::numeric_limits<double>::max();

// One upstream (or market-data) endpoint.
struct ConnectionInfo {
    int type = 0;
    int platformId = 0;
    std::string name;
    std::string nameZh;
    std::string brokerId;
    std::string investorId;
    std::string password;
    std::vector<std::string> addrs;  // "host:port"; the first is used
    std::string extra1;
    std::string extra2;
};

// Base of the records a series request answers with.
class QuoterBase {
public:
    virtual ~QuoterBase() = default;
};
typedef boost::shared_ptr<QuoterBase> QuoterBasePtr;

// A full quote of one instrument as the upstream sends it.
class QuoterAllData : public QuoterBase {
public:
    static constexpr int kLevels = 5;
    int64_t timeMs = 0;
    double last = kUnsetPrice, open = kUnsetPrice, high = kUnsetPrice, low = kUnsetPrice;
    double settlement = kUnsetPrice, preSettlement = kUnsetPrice;
    double turnover = 0;
    int64_t volume = 0;
    int64_t openInterest = 0;
    double bidPrice[kLevels] = {kUnsetPrice, kUnsetPrice, kUnsetPrice, kUnsetPrice, kUnsetPrice};
    int bidVolume[kLevels] = {0, 0, 0, 0, 0};
    double askPrice[kLevels] = {kUnsetPrice, kUnsetPrice, kUnsetPrice, kUnsetPrice, kUnsetPrice};
    int askVolume[kLevels] = {0, 0, 0, 0, 0};
};
typedef boost::shared_ptr<QuoterAllData> QuoterAllDataPtr;

// One instrument of a whole-market mirror: prices in whole price ticks. A fresh entry holds
// 0 everywhere; the mirror's clients read the fields it has not set as they stand.
struct QuoterInfo {
    static constexpr int kLevels = QuoterAllData::kLevels;
    int m_nId = 0;
    int m_nTime = 0;      // whole seconds
    int m_nMillisec = 0;  // milliseconds of that second
    int m_nOpen = 0, m_nHigh = 0, m_nLow = 0, m_nLast = 0;
    int m_nVol = 0;
    int m_nAvgPrice = 0;
    int m_nOpenInterest = 0;
    double m_dPriceTick = 0;  // never sent
    int m_nBidPrice[kLevels] = {};
    int m_nAskPrice[kLevels] = {};
    int m_nBidVolume[kLevels] = {};
    int m_nAskVolume[kLevels] = {};
    int m_nSettlement = 0;
};

// The identity of a series: market, stock, meta id, period.
struct TSMetaInfo {
    std::string market;
    std::string stock;
    int metaId = 0;
    int64_t period = 0;

    // Fills the members the document holds under these names (integers of either width).
    void bsonValueFromObj(const bson::BSONObj& obj);
};

struct TimeSeq {
    // The newest data, whatever their time.
    static constexpr int64_t TIME_LASTED = -1;
};

// The time region of a series request.
struct TRegionInfo {
    int64_t startTime = 0;
    int64_t timeTag = 0;
    int64_t count = 0;
};

struct TSMetaRequest {
    TSMetaInfo meta;
    TRegionInfo region;
    std::string key;
    int requestType = 0;
    bool flag = false;
};

}  // namespace quoter
