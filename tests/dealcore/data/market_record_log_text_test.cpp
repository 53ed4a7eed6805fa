#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <string>

#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"
#include "Dealcore/base/data/helpers/orders/CZwOrderTagHelper.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CZwOrderTag.h"

using namespace zavodurez;

namespace {

CAccountInfoPtr account(const std::string& id, const std::string& sub = "") {
    CAccountInfoPtr a(new CAccountInfo());
    a->m_nBrokerType = BROKER_TYPE_FUTURE;
    a->m_strAccountId = id;
    a->m_strSubAccountId = sub;
    return a;
}

CZwOrderTagPtr tag() {
    CZwOrderTagPtr t(new CZwOrderTag());
    t->m_strUser = "trader1";
    t->m_nCommandID = 77;
    t->m_nGroupID = 3;
    t->m_nTaskId = 12;
    t->m_nFundProductID = 5;
    t->m_strDate = "20260105";
    t->m_eTraderType = 2;
    t->m_eZwHedgeType = 0;
    t->m_strSessionTag = "s1";
    t->m_eOrderType = 1;
    t->m_eOperationType = 3;
    t->m_eTradePlatform = 21001;
    t->m_strLocalInfo = "info";
    return t;
}

CPositionDetailPtr position(const std::string& market, const std::string& code, int volume, double value) {
    CPositionDetailPtr p(new CPositionDetail());
    p->m_accountInfo = account("880001");
    p->m_strExchangeID = market;
    p->m_strProductID = "IF";
    p->m_strInstrumentID = code;
    p->m_nDirection = ENTRUST_BUY;
    p->m_nHedgeFlag = HEDGE_SPECULATION;
    p->m_nVolume = volume;
    p->m_nCanUseVolume = volume / 2;
    p->m_dInstrumentValue = value;
    p->m_bIsToday = true;
    p->m_strComTradeID = "c9";
    return p;
}

}  // namespace

TEST(RecordLogText, PriceWithUnsetAndExponentAmounts) {
    CPriceDataPtr p(new CPriceData());
    p->m_nPlatformId = 10001;
    p->m_strExchangeID = "SH";
    p->m_strInstrumentID = "600000";
    p->m_strUpdateTime = "09:30:01";
    p->m_strTradingDay = "20260105";
    p->m_dLastPrice = 1234567.0;
    p->m_dPreClosePrice = INVALID_DOUBLE;
    EXPECT_EQ(CPriceDataHelper::getLogString(p),
              "[ m_nPlatformId: 10001, m_strExchangeID: SH, m_strInstrumentID: 600000, m_strUpdateTime: 09:30:01, "
              "m_strTradingDay: 20260105, m_dLastPrice: 1.23457e+06, m_dPreClosePrice: 1.79769e+308 ]");
    p->m_dLastPrice = 0.5;
    p->m_dPreClosePrice = 0.10;
    EXPECT_NE(CPriceDataHelper::getLogString(p).find("m_dLastPrice: 0.5, m_dPreClosePrice: 0.1 ]"), std::string::npos);
    EXPECT_EQ(CPriceDataHelper::getLogString(CPriceDataPtr()), "");
}

TEST(RecordLogText, OrderTagPrintsEnumerationsAsNumbers) {
    EXPECT_EQ(CZwOrderTagHelper::getLogString(tag()),
              "[ m_strUser: trader1, m_nCommandID: 77, m_nGroupID: 3, m_nTaskId: 12, m_nFundProductID: 5, "
              "m_strDate: 20260105, m_eTraderType: 2, m_eZwHedgeType: 0, m_strSessionTag: s1, m_eOrderType: 1, "
              "m_eOperationType: 3, m_eTradePlatform: 21001 ]");
    EXPECT_EQ(CZwOrderTagHelper::getLogString(CZwOrderTagPtr()), "");
}

TEST(RecordLogText, DealWithAndWithoutTag) {
    CDealDetailPtr d(new CDealDetail());
    d->m_accountInfo = account("880001", "sub7");
    d->m_strExchangeID = "SF";
    d->m_strProductId = "cu";
    d->m_strInstrumentID = "cu2602";
    d->m_nDirection = ENTRUST_SELL;
    d->m_nOffsetFlag = OFFSET_OPEN;
    d->m_nHedgeFlag = HEDGE_SPECULATION;
    d->m_nVolume = 3;
    d->m_strOrderSysID = "O1";
    d->m_dPrice = 71230.0;
    EXPECT_EQ(CDealDetailHelper::getLogString(d),
              "[ account: sub7, m_strExchangeID: SF, m_strProductId: cu, m_strInstrumentID: cu2602, "
              "m_nDirection: 49, m_nOffsetFlag: 48, m_nHedgeFlag: 49, m_nVolume: 3, m_strDate: , "
              "m_strOrderSysID: O1, m_dPrice: 71230, m_nCommandID: -1 ]");
    d->m_orderTag = tag();
    const std::string withTag = CDealDetailHelper::getLogString(d);
    EXPECT_NE(withTag.find("m_strDate: 20260105,"), std::string::npos);
    EXPECT_NE(withTag.find("m_nCommandID: 77 ]"), std::string::npos);

    d->m_accountInfo.reset();
    EXPECT_EQ(CDealDetailHelper::getLogString(d), "");
    EXPECT_EQ(CDealDetailHelper::getLogString(CDealDetailPtr()), "");
}

TEST(RecordLogText, PositionEntry) {
    EXPECT_EQ(CPositionDetailHelper::getLogString(position("IF", "IF2601", 4, 1234.5)),
              "[ account: 880001, m_strExchangeID: IF, m_strProductID: IF, m_strInstrumentID: IF2601, "
              "m_nDirection: 48, m_nHedgeFlag: 49, m_nVolume: 4, m_dInstrumentValue: 1234.5, m_bIsToday: true, "
              "m_strComTradeID: c9 ]");
    CPositionDetailPtr noAccount = position("IF", "IF2601", 4, 1.0);
    noAccount->m_accountInfo.reset();
    EXPECT_EQ(CPositionDetailHelper::getLogString(noAccount), "");
    EXPECT_EQ(CPositionDetailHelper::getLogString(CPositionDetailPtr()), "");
}

TEST(RecordLogText, PositionMapSkipsUnsetEntriesWithOneBlank) {
    std::map<std::string, CPositionDetailPtr> positions;
    positions["a"] = position("CFFEX", "IF2601", 4, 1234.5);
    positions["b"];  // unset entry between the two
    positions["c"] = position("SH", "600000", 300, 0.5);
    EXPECT_EQ(CPositionDetailHelper::getLogString(positions), "[CFFEX____IF2601|4|48|49|1234.5] [SH____600000|300|150|0.5]");

    std::map<std::string, CPositionDetailPtr> leadingUnset;
    leadingUnset["a"];
    leadingUnset["b"] = position("IF", "IF2601", 1, 2.0);
    EXPECT_EQ(CPositionDetailHelper::getLogString(leadingUnset), "[IF____IF2601|1|48|49|2]");
    EXPECT_EQ(CPositionDetailHelper::getLogString(std::map<std::string, CPositionDetailPtr>()), "");
}
