// Keys of the risk, fee, portfolio and broker-answer records (getKey against genKey, and the
// exact texts the stores look up), the keyed lists inside records, and the layouts other code
// relies on: consecutive fee values, zero fee defaults, secrets kept out of log texts.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "RecstoreTestKit.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordKey.h"
#include "recstore/records/CCategoryInfo.h"
#include "recstore/records/CClosePositionRequest.h"
#include "recstore/records/CCostDetail.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CCustomHGTFeeRule.h"
#include "recstore/records/COrderCommandInfoStruct.h"  // header-only: compiled here
#include "recstore/records/CPortfolio.h"
#include "recstore/records/CPositionDelta.h"
#include "recstore/records/CPortfolioIncrement.h"
#include "recstore/records/CRCTypeKey.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CStructuredFundInfo.h"
#include "recstore/records/CTPConnInfo.h"
#include "recstore/records/LoginReq.h"
#include "recstore/records/StockQueryPledgeResp.h"
#include "recstore/records/StockQuerySubscribInfoResp.h"

namespace {

using namespace zavodurez;
using recstore_test::filledRecord;

template <class R>
boost::shared_ptr<R> as(const IDataPtr& p) {
    return boost::dynamic_pointer_cast<R>(p);
}

CAccountInfoPtr account(const std::string& sub = "") {
    CAccountInfoPtr a(new CAccountInfo());
    a->m_nBrokerType = 2;
    a->m_nPlatformId = 10001;
    a->m_strBrokerId = "b1";
    a->m_nAccountType = 0;
    a->m_strAccountId = "acc";
    a->m_strSubAccountId = sub;
    return a;
}

typedef std::function<std::string(const IDataPtr&)> GenKeyFn;

TEST(Records2Keys, KeyEqualsGenKeyOfIdentifyingFields) {
    const std::map<std::string, GenKeyFn> genKeys = {
        {"zavodurez::CCategoryInfo",
         [](const IDataPtr& p) { return CCategoryInfo::genKey(as<CCategoryInfo>(p)->m_nCategoryId); }},
        {"zavodurez::CClosePositionRequest",
         [](const IDataPtr& p) {
             auto r = as<CClosePositionRequest>(p);
             return CClosePositionRequest::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strInstrumentID,
                                                  r->m_strTradeID);
         }},
        {"zavodurez::CCostDetail",
         [](const IDataPtr& p) {
             auto r = as<CCostDetail>(p);
             return CCostDetail::genKey(r->m_strExchangeID, r->m_strInstrumentID);
         }},
        {"zavodurez::CPortfolio",
         [](const IDataPtr& p) {
             auto r = as<CPortfolio>(p);
             return CPortfolio::genKey(r->m_strPortfolioDate, r->m_nPortfolioId);
         }},
        {"zavodurez::CPortfolioIncrement",
         [](const IDataPtr& p) {
             auto r = as<CPortfolioIncrement>(p);
             return CPortfolioIncrement::genKey(r->m_strPortfolioDate, r->m_nPortfolioId);
         }},
        {"zavodurez::CPositionDelta",
         [](const IDataPtr& p) {
             auto r = as<CPositionDelta>(p);
             return CPositionDelta::genKey(r->m_strExchangeID, r->m_strInstrumentID);
         }},
        {"zavodurez::CRCTypeKey",
         [](const IDataPtr& p) {
             auto r = as<CRCTypeKey>(p);
             return CRCTypeKey::genKey(r->m_eScopeType, r->m_nRuleKind, r->m_strScopeObjectId, r->m_nSubType);
         }},
        {"zavodurez::CStockInfo",
         [](const IDataPtr& p) {
             auto r = as<CStockInfo>(p);
             return CStockInfo::genKey(r->m_strExchangeID, r->m_strInstrumentID);
         }},
        {"zavodurez::CStructuredFundInfo",
         [](const IDataPtr& p) {
             auto r = as<CStructuredFundInfo>(p);
             return CStructuredFundInfo::genKey(r->m_strExchangeID, r->m_strInstrumentID);
         }},
        {"zavodurez::StockQueryPledgeResp",
         [](const IDataPtr& p) {
             auto r = as<StockQueryPledgeResp>(p);
             return StockQueryPledgeResp::genKey(r->m_accountInfo, r->exchangeID, r->stockCode);
         }},
        {"zavodurez::StockQuerySubscribInfoResp",
         [](const IDataPtr& p) {
             auto r = as<StockQuerySubscribInfoResp>(p);
             return StockQuerySubscribInfoResp::genKey(r->m_accountInfo, r->m_strExchangeID, r->m_strInstrumentID);
         }},
    };
    for (const auto& row : genKeys) {
        SCOPED_TRACE(row.first);
        const StructDes* des = TypeManager::instance()->getStructDes(row.first);
        ASSERT_TRUE(des);
        IDataPtr rec = filledRecord(*des, 4);
        const std::string key = row.second(rec);
        EXPECT_EQ(rec->getKey(), key);
        EXPECT_FALSE(key.empty());
        EXPECT_NE(filledRecord(*des, 6)->getKey(), key);
        // The key survives the copy and the BSON round trip.
        EXPECT_EQ(rec->copy()->getKey(), key);
        EXPECT_EQ(TypeManager::instance()->parse(rec->toBson())->getKey(), key);
    }
}

struct KeyTextRow {
    const char* what;
    std::string key;
    std::string expected;
};

TEST(Records2Keys, ExactKeyTexts) {
    const KeyTextRow rows[] = {
        {"global rule key", CRCTypeKey::genKey(0, 9, "-1", -1), "0____9____-1____-1"},
        // The scope object id may itself be an account key.
        {"account rule key", CRCTypeKey::genKey(3, 12, account()->getKey(), 2),
         "3____12____2____10001____b1____0____acc____2"},
        {"category", CCategoryInfo::genKey(2101), "2101"},
        {"cost", CCostDetail::genKey("SH", "600000"), "SH____600000"},
        {"portfolio", CPortfolio::genKey("20260105", 7), "20260105____7"},
        {"increment as portfolio", CPortfolioIncrement::genKey("20260105", 7), CPortfolio::genKey("20260105", 7)},
        {"pledge", StockQueryPledgeResp::genKey(account(), "SH", "010107"),
         "2____10001____b1____0____acc____SH____010107"},
        {"pledge without account", StockQueryPledgeResp::genKey(CAccountInfoPtr(), "SZ", "111"), "____SZ____111"},
        // The parent key ends with the separator, so two separators precede the market; a
        // market quota has nothing after the last one.
        {"market quota", StockQuerySubscribInfoResp::genKey(account(), "SH", ""),
         "2____10001____b1____0____acc________SH____"},
        {"code quota of a sub-account", StockQuerySubscribInfoResp::genKey(account("sub9"), "SZ", "300001"),
         "2____10001____b1____0____acc________SZ____300001"},
        {"parent key without account", StockQuerySubscribInfoResp::parentAccountKey(CAccountInfoPtr()), ""},
        {"close request", CClosePositionRequest::genKey(account(), "CFFEX", "IF2601", "T77"),
         "2____10001____b1____0____acc____CFFEX____IF2601____T77"},
        // Every kind of part: texts, numbers in decimal (a character code too), flags as 1 / 0.
        {"parts of each kind",
         joinKey(std::string("SH"), "600000", -12, INVALID_INT, 123456789012LL, true, false, '0'),
         "SH____600000____-12____" + std::to_string(INVALID_INT) + "____123456789012____1____0____48"},
        {"account part, then nothing", joinKey(account(), CAccountInfoPtr(), std::string()),
         "2____10001____b1____0____acc________"},
    };
    for (const KeyTextRow& row : rows) EXPECT_EQ(row.key, row.expected) << row.what;
}

TEST(Records2Keys, DefaultRuleKeyIsStable) {
    // A rule key made by the default constructor and filled later must not keep a stale text.
    CRCTypeKey k;
    const std::string empty = k.getKey();
    k.m_eScopeType = 2;
    k.m_nRuleKind = 3;
    k.m_strScopeObjectId = "15";
    k.m_nSubType = 1;
    EXPECT_NE(k.getKey(), empty);
    EXPECT_EQ(k.getKey(), "2____3____15____1");
}

TEST(KeyedList, KeepsKeysOrderedAndValuesBeside) {
    std::vector<std::string> keys;
    std::vector<double> values;
    keyedSet(keys, values, "150031", 0.5);
    keyedSet(keys, values, "150030", 0.5);
    keyedSet(keys, values, "150032", 0.25);
    keyedSet(keys, values, "150030", 0.75);  // replaces
    EXPECT_EQ(keys, (std::vector<std::string>{"150030", "150031", "150032"}));
    EXPECT_EQ(values, (std::vector<double>{0.75, 0.5, 0.25}));
    ASSERT_TRUE(keyedFind(keys, values, "150032"));
    EXPECT_EQ(*keyedFind(keys, values, "150032"), 0.25);
    EXPECT_FALSE(keyedFind(keys, values, "999"));
    EXPECT_TRUE(keyedErase(keys, values, "150031"));
    EXPECT_FALSE(keyedErase(keys, values, "150031"));
    EXPECT_EQ(keyedToMap(keys, values), (std::map<std::string, double>{{"150030", 0.75}, {"150032", 0.25}}));
}

TEST(KeyedList, UnevenListsFromOutsideAreHandledWithoutOverrun) {
    // A document may carry fewer values than keys: lookups see only complete pairs, a write
    // pads the values first so that every key keeps its place.
    std::vector<std::string> keys{"a", "b", "c"};
    std::vector<double> values{1.0};
    EXPECT_FALSE(keyedFind(keys, values, "b"));
    EXPECT_EQ(keyedToMap(keys, values).size(), 1u);
    keyedSet(keys, values, "b", 2.0);
    EXPECT_EQ(keys.size(), values.size());
    EXPECT_EQ(*keyedFind(keys, values, "b"), 2.0);
    EXPECT_EQ(*keyedFind(keys, values, "a"), 1.0);
}

TEST(StructuredFund, SonRatiosRoundTripInCodeOrder) {
    CStructuredFundInfo f;
    f.m_strExchangeID = "SZ";
    f.m_strInstrumentID = "150022";
    f.setSonRatio("150023", 0.5);
    f.setSonRatio("150022", 0.5);
    IDataPtr back = TypeManager::instance()->parse(f.toBson());
    auto fund = as<CStructuredFundInfo>(back);
    ASSERT_TRUE(fund);
    const std::map<std::string, double> sons = fund->sonRatioMap();
    ASSERT_EQ(sons.size(), 2u);
    EXPECT_EQ(sons.begin()->first, "150022");
    EXPECT_EQ(fund->getBaseId(), 620);
}

TEST(PortfolioRecord, DealsAndPositionsStayKeyed) {
    CPortfolio p;
    p.m_strPortfolioDate = "20260105";
    p.m_nPortfolioId = 3;
    CDealDetailPtr late(new CDealDetail()), early(new CDealDetail());
    late->m_strTradeID = "2";
    early->m_strTradeID = "1";
    keyedSet(p.m_vecDealKeys, p.m_vecDeals, "20260105____k2", late);
    keyedSet(p.m_vecDealKeys, p.m_vecDeals, "20260105____k1", early);
    auto back = as<CPortfolio>(TypeManager::instance()->parse(p.toBson()));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->m_vecDeals.size(), 2u);
    EXPECT_EQ(back->m_vecDealKeys.front(), "20260105____k1");
    EXPECT_EQ(back->m_vecDeals.front()->m_strTradeID, "1");
    EXPECT_EQ((*keyedFind(back->m_vecDealKeys, back->m_vecDeals, "20260105____k2"))->m_strTradeID, "2");
    // A new portfolio has no work flow (2147483647) and its amount, a running sum, starts at 0.
    EXPECT_EQ(CPortfolio().m_nWorkflowId, 2147483647);
    EXPECT_EQ(CPortfolio().m_dAmount, 0.0);
}

TEST(FeeSettings, DefaultStockSettingHoldsZeros) {
    // It stands in when an instrument has no fee record: unset markers would make every fee
    // infinite.
    const CStkExchangeRateLimit s;
    EXPECT_EQ(s.m_dCommissionRate, 0.0);
    EXPECT_EQ(s.m_dMinCommission, 0.0);
    EXPECT_EQ(s.m_dTransFee, 0.0);
    EXPECT_EQ(s.m_dMinTransFee, 0);
    EXPECT_EQ(s.m_dBidStampTax, 0.0);
    EXPECT_EQ(s.m_dAskStampTax, 0.0);
    EXPECT_EQ(s.m_nRateOption, 0);
    EXPECT_EQ(s.m_nTradeUnit, 0);
}

// Names in the order the configuration lists the values.
std::vector<std::string> fieldNames(const StructDes& des, size_t from, size_t count) {
    std::vector<std::string> out;
    for (size_t i = from; i < from + count && i < des.m_order.size(); ++i)
        out.push_back(des.m_fields.at(des.m_order[i]).name());
    return out;
}

TEST(FeeSettings, ValuesKeepTheConfigurationOrder) {
    const std::vector<std::string> stock{"m_dCommissionRate", "m_dMinCommission", "m_dTransFee",  "m_dMinTransFee",
                                         "m_dBidStampTax",    "m_dAskStampTax",   "m_nRateOption"};
    EXPECT_EQ(fieldNames(CStkExchangeRateLimit::staticStructDes(), 0, 7), stock);
    EXPECT_EQ(CStkExchangeRateLimit::staticStructDes().findField("m_dMinTransFee")->m_nType, EXT_DATA_INT);

    // Fourteen consecutive doubles, the same in the setting and in the custom rule.
    const StructDes& hgt = CCustomHGTExchangeRateLimit::staticStructDes();
    const std::vector<std::string> rates = fieldNames(hgt, 0, 14);
    ASSERT_EQ(rates.size(), 14u);
    EXPECT_EQ(rates.front(), "m_dBothSidesRate");
    EXPECT_EQ(rates.back(), "m_dMaxCommission");
    for (const std::string& n : rates) EXPECT_EQ(hgt.findField(n)->m_nType, EXT_DATA_DOUBLE) << n;
    EXPECT_EQ(fieldNames(CCustomHGTFeeRule::staticStructDes(), 1, 14), rates);
}

TEST(FeeSettings, BuyCapacityNamesReadTheSameRates) {
    CCustomHGTExchangeRateLimit s;
    s.m_dBothSidesRate = 0.1;
    s.m_dBidExtraRate1 = 0.2;
    s.m_dBidExtraRate2 = 0.3;
    s.m_dBidCommissionRate = 0.4;
    s.m_dBidMinCommission = 5.0;
    s.m_dMaxCommission = 6.0;
    EXPECT_EQ(s.commissionRate(), 0.1);
    EXPECT_EQ(s.bidFeeRateA(), 0.2);
    EXPECT_EQ(s.bidFeeRateB(), 0.3);
    EXPECT_EQ(s.bidClampedRate(), 0.4);
    EXPECT_EQ(s.minClampedFee(), 5.0);
    EXPECT_EQ(s.maxClampedFee(), 6.0);
}

TEST(RecordSecrets, PasswordsStayOutOfLogTexts) {
    CTPConnInfo c;
    c.name = "ctp1";
    c.password = "hunter2";
    c.addrs = {"tcp://127.0.0.1:41205"};
    EXPECT_EQ(c.toString().find("hunter2"), std::string::npos);
    EXPECT_NE(c.toString().find("ctp1"), std::string::npos);
    // The BSON form keeps the password: the connection needs it.
    auto back = as<CTPConnInfo>(TypeManager::instance()->parse(c.toBson()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->password, "hunter2");
    EXPECT_EQ(c.toBson()["password"].str(), "hunter2");

    LoginReq req;
    req.m_accountInfo = account();
    req.m_accountInfo->m_vecLoginParams = {"pw-in-account"};
    req.m_vecLoginParams = {"pw-in-request"};
    const std::string text = req.toString();
    EXPECT_EQ(text.find("pw-in-request"), std::string::npos);
    EXPECT_EQ(text.find("pw-in-account"), std::string::npos);
}

struct TypeIdRow {
    const char* name;
    int id;
};

TEST(RecordTypeIds, NamedIdsMatchTheRegistry) {
    const TypeIdRow rows[] = {
        {"CCodeOrderParam", ZW_CCodeOrderParam},
        {"CCodeOrderParamList", ZW_CCodeOrderParamList},
        {"COrderCommand", ZW_COrderCommand},
        {"COrderInfo", ZW_COrderInfo},
        {"CTaskDetail", ZW_CTaskDetail},
        {"COrderDetail", ZW_COrderDetail},
        {"CAccountDetail", ZW_CAccountDetail},
        {"CDealDetail", ZW_CDealDetail},
        {"CPositionDetail", ZW_CPositionDetail},
        {"CDealStatics", ZW_CDealStatics},
        {"CPositionStatics", ZW_CPositionStatics},
        {"CPriceData", ZW_CPriceData},
        {"CInstrumentFee", ZW_CInstrumentFee},
        {"COrderError", ZW_COrderError},
        {"CCancelError", ZW_CCancelError},
        {"CCalcInfo", ZW_CCalcInfo},
        {"CExchangeStatus", ZW_CExchangeStatus},
        {"CCombinePositionDetail", ZW_CCombinePositionDetail},
        {"CStructuredFundInfo", ZW_CStructuredFundInfo},
        {"CCoveredStockPosition", ZW_CCoveredStockPosition},
        {"CExchangeRateInfo", ZW_CExchangeRateInfo},
        {"CPortfolioIncrement", ZW_CPortfolioIncrement},
        {"CPortfolioIncrementDeal", ZW_CPortfolioIncrementDeal},
        {"CPortfolioIncrementPosition", ZW_CPortfolioIncrementPosition},
        {"CPositionTradeTable", ZW_CPositionTradeTable},
        {"PositionStatics", ZW_PositionStatics},
        {"CHGTSettlementDetail", ZW_CHGTSettlementDetail},
        {"CStkSubjects", ZW_CStkSubjects},
        {"CStkCompacts", ZW_CStkCompacts},
        {"CStockSettlementDetail", ZW_CStockSettlementDetail},
        {"StockQueryPledgeResp", ZW_StockQueryPledgeResp},
        {"StockQuerySubscribInfoResp", ZW_StockQuerySubscribInfoResp},
    };
    for (const TypeIdRow& row : rows) {
        const StructDes* des = TypeManager::instance()->getStructDes(std::string("zavodurez::") + row.name);
        ASSERT_TRUE(des) << row.name;
        EXPECT_EQ(des->typeId(), row.id) << row.name;
        EXPECT_EQ(TypeManager::instance()->create(row.id)->getStructDes().m_strName, des->m_strName) << row.name;
    }
}

}  // namespace
