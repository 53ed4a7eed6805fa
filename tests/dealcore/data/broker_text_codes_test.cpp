#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/helpers/orders/CStkDataHelper.h"
#include "Dealcore/base/data/helpers/orders/CStockOptionDataHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/HGTQueryOrderResp.h"
#include "recstore/records/StockOptionQueryOrderResp.h"
#include "recstore/records/StockQueryOrderResp.h"

using namespace zavodurez;

namespace {

EOffset_Flag_Type offset(char c) { return static_cast<EOffset_Flag_Type>(c); }
EEntrustTypes entrust(char c) { return static_cast<EEntrustTypes>(c); }
EBrokerPriceType price(int c) { return static_cast<EBrokerPriceType>(c); }

template <class Resp, class Quantity>
boost::shared_ptr<Resp> answer(const char* status, Quantity traded, Quantity Resp::*member) {
    boost::shared_ptr<Resp> r = boost::make_shared<Resp>();
    r->m_strEntrustStatus = status;
    (*r).*member = traded;
    return r;
}

}  // namespace

TEST(StockBrokerTextCodes, NamesKeysAndMarkets) {
    EXPECT_EQ(CStkDataHelper::getBrokerPriceTypeName(price('v')), "两网及退市交易做市限价");
    EXPECT_EQ(CStkDataHelper::getBrokerPriceTypeName(price('z')), "做市限价");
    EXPECT_EQ(CStkDataHelper::getBrokerPriceTypeName(price('u')), "");

    struct Name {
        char entrustType, offset;
        const char* name;
    } names[] = {{'0', '0', "买入"},     {'0', '1', "卖出"},     {'0', 'Q', "质押入库"}, {'0', 'B', "质押出库"},
                 {'6', '0', "融资买入"}, {'6', '1', "卖券还款"}, {'6', 'Q', ""},         {'7', '0', "买券还券"},
                 {'7', '1', "融券卖出"}, {'9', '0', "买入"},     {'9', '1', "卖出"},     {'9', 'B', ""},
                 {'8', '0', ""},         {'0', '3', ""}};
    for (const Name& n : names)
        EXPECT_EQ(CStkDataHelper::getExOptName(offset(n.offset), entrust(n.entrustType), CAccountInfoPtr()), n.name)
            << n.entrustType << n.offset;

    EXPECT_EQ(CStkDataHelper::getStkKey("D", "900901"), "SH_900901");
    EXPECT_EQ(CStkDataHelper::getStkKey("", "x"), "_x");
    struct Market {
        const char* type;
        const char* market;
    } markets[] = {{"1", "SH"}, {"D", "SH"}, {"2", "SZ"}, {"H", "SZ"}, {"8", "SZ"},  {"9", "NEEQ"},
                   {"A", "NEEQ"}, {"I", "HGT"}, {"0", ""}, {"", ""},     {"1x", "SH"}};
    for (const Market& m : markets) EXPECT_EQ(CStkDataHelper::getMarketByExchangeType(m.type), m.market) << m.type;
}

TEST(StockBrokerTextCodes, DirectionsOffsetsAndEntrustTypes) {
    EXPECT_EQ(CStkDataHelper::getOptByEntrustBS("1", ""), OFFSET_OPEN);
    EXPECT_EQ(CStkDataHelper::getOptByEntrustBS("2", ""), OFFSET_CLOSE);
    EXPECT_EQ(static_cast<int>(CStkDataHelper::getOptByEntrustBS("12", "")), -1);
    EXPECT_EQ(static_cast<int>(CStkDataHelper::getOptByEntrustBS("", "")), -1);
    EXPECT_EQ(CStkDataHelper::getZwDirectionByEntrustBS("2"), ENTRUST_BUY);
    struct Offset {
        const char* text;
        char offset;
    } offsets[] = {{"1", '0'}, {"2", '1'}, {"R", 'Q'}, {"C", 'B'}, {"x", '0'}, {"", '0'}};
    for (const Offset& o : offsets) {
        EXPECT_EQ(CStkDataHelper::getZwOffsetFlagByEntrustBS(o.text), o.offset) << o.text;
        if (o.text[0] && o.text[0] != 'x') {
            EXPECT_EQ(CStkDataHelper::getEntrustBS(offset(o.offset)), o.text);
        }
    }
    EXPECT_EQ(CStkDataHelper::getZwEntrustTypeByEntrustType(""), ENTRUST_BUY_SELL);
    EXPECT_EQ(CStkDataHelper::getZwEntrustTypeByEntrustType("7x"), ENTRUST_SLO);
}

TEST(StockBrokerTextCodes, PriceTypePairs) {
    EXPECT_EQ(CStkDataHelper::getEntrustProp(price('5')), "2");
    EXPECT_EQ(CStkDataHelper::getPriceTypeByEntrustProp("2"), price('5'));
    EXPECT_EQ(CStkDataHelper::getPriceTypeByEntrustProp(""), price('2'));
    EXPECT_EQ(CStkDataHelper::getEntrustProp(CStkDataHelper::getPriceTypeByEntrustProp("")), "0");
    // Every property the stock mapping writes reads back as its price type.
    for (int t : {'4', '<', 'D', 'I', 'K', 'M', 'Q', 'S', 'Z', '\\', 'v', 'z'})
        EXPECT_EQ(CStkDataHelper::getPriceTypeByEntrustProp(CStkDataHelper::getEntrustProp(price(t))), price(t)) << t;
    EXPECT_EQ(CStkDataHelper::getPriceTypeByEntrustProp("0"), price('2'));
    EXPECT_EQ(CStkDataHelper::getPriceTypeByEntrustProp("\xb0"), price('2'));  // a high byte counts as below '1'
    EXPECT_EQ(CStkDataHelper::getPriceTypeByEntrustProp("~"), price('~' + 3));
}

TEST(StockBrokerTextCodes, NewerAnswers) {
    typedef StockQueryOrderResp S;
    struct Case {
        const char* statusA;
        double tradedA;
        const char* statusB;
        double tradedB;
        bool newer;
    } cases[] = {
        {"8", 0, "2", 100, true}, {"2", 100, "6", 0, false}, {"2", 0, "", 0, true},   {"", 0, "", 0, false},
        {"", 100, "2", 0, false}, {"2", 10, "7", 20, false}, {"2", 20, "7", 10, true}, {"2", 10, "2", 10, false},
        {"7", 10, "2", 10, true}, {"7", 10, "3", 10, false}, {"3", 10, "7", 10, true}, {"2", 10, "7", 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStkDataHelper::isNewer(answer(c.statusA, c.tradedA, &S::m_dBusinessAmount),
                                          answer(c.statusB, c.tradedB, &S::m_dBusinessAmount)),
                  c.newer)
            << c.statusA << c.tradedA << " " << c.statusB << c.tradedB;
    EXPECT_TRUE(CStkDataHelper::isNewer(answer("7", 2, &HGTQueryOrderResp::m_nBusinessAmount),
                                        answer("2", 1, &HGTQueryOrderResp::m_nBusinessAmount)));
    EXPECT_FALSE(CStockOptionDataHelper::isNewer(answer("2", 1, &StockOptionQueryOrderResp::m_nBusinessAmount),
                                                 answer("5", 0, &StockOptionQueryOrderResp::m_nBusinessAmount)));
    EXPECT_FALSE(CStkDataHelper::isNewer(boost::shared_ptr<S>(), answer("2", 1.0, &S::m_dBusinessAmount)));
}

TEST(StockOptionBrokerTextCodes, NamesMarketsAndFlags) {
    struct Name {
        char bs, offset, entrustType;
        const char* name;
    } names[] = {{'0', '0', '0', "买入开仓"}, {'1', '1', '0', "卖出平仓"}, {'1', '3', '0', "卖出平仓"},
                 {'0', '0', ';', "认购行权"}, {'1', '0', ';', "认沽行权"}, {'0', '0', '<', "锁定"},
                 {'0', '0', '=', "解锁"},     {'0', '0', '6', ""}};
    for (const Name& n : names)
        EXPECT_EQ(CStockOptionDataHelper::getExOptName(static_cast<EEntrustBS>(n.bs), offset(n.offset),
                                                       entrust(n.entrustType), CAccountInfoPtr()),
                  n.name);
    EXPECT_EQ(CStockOptionDataHelper::getExchangeTypeByMarket("SHO"), '1');
    EXPECT_EQ(CStockOptionDataHelper::getExchangeTypeByMarket("SH"), '1');
    EXPECT_EQ(CStockOptionDataHelper::getExchangeTypeByMarket("SZ"), '2');
    EXPECT_EQ(CStockOptionDataHelper::getExchangeTypeByMarket("HGT"), 0);
    EXPECT_EQ(CStockOptionDataHelper::getMarketByExchangeType("1"), "SHO");
    EXPECT_EQ(CStockOptionDataHelper::getMarketByExchType4Stock("1"), "SH");
    EXPECT_EQ(CStockOptionDataHelper::getMarketByExchangeType(""), "");
    EXPECT_EQ(CStockOptionDataHelper::getStockOptionKey("2", "10000001"), "SZ_10000001");
    EXPECT_EQ(CStockOptionDataHelper::getZwBSFlag("1"), ENTRUST_SELL);
    EXPECT_EQ(CStockOptionDataHelper::getZwBSFlag(""), ENTRUST_BUY);
    EXPECT_EQ(CStockOptionDataHelper::getZwOffsetFlag("1"), OFFSET_CLOSE);
    EXPECT_EQ(CStockOptionDataHelper::getZwOffsetFlag("2"), OFFSET_OPEN);
    EXPECT_EQ(CStockOptionDataHelper::getCoveredFlag(COVERED_YES), '1');
    EXPECT_EQ(CStockOptionDataHelper::getCoveredFlag(COVERED_NO), '0');
    EXPECT_EQ(CStockOptionDataHelper::getZwEntrustType("1"), ENTRUST_EXERCISE);
    EXPECT_EQ(CStockOptionDataHelper::getZwEntrustType("2"), ENTRUST_LOCK);
    EXPECT_EQ(CStockOptionDataHelper::getZwEntrustType("3"), ENTRUST_UNLOCK);
    EXPECT_EQ(CStockOptionDataHelper::getZwEntrustType("9"), ENTRUST_BUY_SELL);
    EXPECT_EQ(static_cast<int>(CStockOptionDataHelper::getOptByEntrustBS("3", "")), -1);
}

TEST(StockOptionBrokerTextCodes, PriceTypesAreNotInverses) {
    // Kept as the brokers define them: "1" reads as '4' but 'Y' writes "1".
    EXPECT_EQ(CStockOptionDataHelper::getEntrustProp(price('Y')), "1");
    EXPECT_EQ(CStockOptionDataHelper::getPriceTypeByEntrustProp("1"), price('4'));
    EXPECT_EQ(CStockOptionDataHelper::getEntrustProp(price('4')), "0");
    EXPECT_EQ(CStockOptionDataHelper::getPriceTypeByEntrustProp("2"), price('5'));
    EXPECT_EQ(CStockOptionDataHelper::getPriceTypeByEntrustProp(""), price('2'));
    EXPECT_EQ(CStockOptionDataHelper::getPriceTypeByEntrustProp("0"), price('2'));
    EXPECT_EQ(CStockOptionDataHelper::getPriceTypeByEntrustProp("v"), price('y'));  // no NEEQ pass-through
}
