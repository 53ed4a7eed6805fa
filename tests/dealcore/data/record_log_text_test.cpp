/*
 * Pins the log text that the getLogString helpers produce, mostly character for character,
 * including separators, trailing commas and double spaces. The tests fill records with fixed
 * values and compare the text, or just its start or end where the rest is covered elsewhere. Some
 * texts nest: commands and task requests contain order parameters, and a product contains its
 * workflows, so a change to an inner format shows up in several tests. An empty pointer has no
 * common text; depending on the helper it gives nothing, "[ ]", "[]" or labels with empty
 * brackets.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Dealcore/base/data/helpers/accounts/CAccountDetailHelper.h"
#include "Dealcore/base/data/helpers/tasks/CCreateTaskHelper.h"
#include "Dealcore/base/data/helpers/tasks/CCreateTaskReqHelper.h"
#include "Dealcore/base/data/helpers/accounts/CGetUserInfoRespHelper.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentDetailHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderCommandHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionStaticsHelper.h"
#include "Dealcore/base/data/helpers/products/CProductHelper.h"
#include "Dealcore/base/data/helpers/products/CProductNetValueHelper.h"
#include "Dealcore/base/data/helpers/products/CProductWorkFlowHelper.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CCreateTaskReq.h"
#include "recstore/records/CGetUserInfoResp.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CProduct.h"
#include "recstore/records/CProductNetValue.h"
#include "recstore/records/CProductWorkFlow.h"
#include "recstore/records/CProductWorkFlowNode.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/OrderResp.h"
#include "toolbox/Bson.h"

using namespace zavodurez;

namespace {

// Where a text shows the whole account, these five values are joined with four underscores in the
// order set here, as in 1____21001____B____1____880001. Many helpers print just m_strAccountId.
CAccountInfoPtr account(int brokerType, const std::string& id) {
    CAccountInfoPtr a(new CAccountInfo());
    a->m_nBrokerType = brokerType;
    a->m_nPlatformId = 21001;
    a->m_strBrokerId = "B";
    a->m_nAccountType = 1;
    a->m_strAccountId = id;
    return a;
}

// Only the number varies. The expected texts, kParam1 above all, spell out these values, so a
// change here has to be made there too.
CCodeOrderParam orderParam(int num) {
    CCodeOrderParam p;
    p.m_account = account(1, "880001");
    p.m_stock.reset(new CStockInfo());
    p.m_stock->m_strExchangeID = "IF";
    p.m_stock->m_strInstrumentID = "IF2601";
    p.m_strProduct = "IF";
    p.m_eOperationType = 0;
    p.m_nNum = num;
    p.m_eOrderType = 1;
    p.m_ePriceType = 5;
    p.m_dFixPrice = 3800.2;
    p.m_eTriggerType = 0;
    // Printed with six significant digits, this comes out as 1.79769e+308; the texts show an unset
    // price that way rather than leaving it out.
    p.m_dTriggerPrice = INVALID_DOUBLE;
    p.m_nHedgeFlag = HEDGE_SPECULATION;
    p.m_nDealNum = 0;
    p.m_nValidTimeStart = 93000;
    p.m_nValidTimeEnd = 150000;
    return p;
}

// Entry i carries the number i + 1, so the parameters in a list can be told apart in the text.
std::vector<CCodeOrderParamPtr> paramPtrs(size_t n) {
    std::vector<CCodeOrderParamPtr> v;
    for (size_t i = 0; i < n; ++i) v.push_back(CCodeOrderParamPtr(new CCodeOrderParam(orderParam(static_cast<int>(i + 1)))));
    return v;
}

// The text of orderParam(1), used alone and inside the list and command texts. The valid times are
// set in the parameter but have no place in this form; the compact task form does print them.
const char* const kParam1 =
    "( m_account = 1____21001____B____1____880001, m_stock = IF____IF2601, m_strProduct = IF, m_eOperationType = 0, "
    "m_nNum = 1, m_eOrderType = 1, m_ePriceType = 5, m_dFixPrice = 3800.2, m_eTriggerType = 0, "
    "m_dTriggerPrice = 1.79769e+308, m_nHedgeFlag = 49, m_nDealNum = 0 )";

}  // namespace

TEST(RecordLogText, AccountDetail) {
    CAccountDetailPtr d(new CAccountDetail());
    d->m_accountInfo = account(1, "880001");
    // The amounts show the default stream format with six significant digits: 0.10 loses its last
    // zero and 1234567 turns into 1.23457e+06. m_dEntrustAsset is left unset on purpose and
    // appears as 1.79769e+308.
    d->m_dBalance = 1000.5;
    d->m_dPreBalance = 0.10;
    d->m_dAvailable = 1234567.0;
    d->m_dAssureAsset = 0;
    EXPECT_EQ(CAccountDetailHelper::getLogString(d),
              "[ account: 880001, m_dBalance: 1000.5, m_dPreBalance: 0.1, m_dAvailable: 1.23457e+06, "
              "m_dAssureAsset: 0, m_dEntrustAsset: 1.79769e+308 ]");
    // Without an account the whole text is empty, the same as for an empty pointer, although the
    // amounts are still set.
    d->m_accountInfo.reset();
    EXPECT_EQ(CAccountDetailHelper::getLogString(d), "");
    EXPECT_EQ(CAccountDetailHelper::getLogString(CAccountDetailPtr()), "");
}

TEST(RecordLogText, OrderWithoutTagAndOrderInformation) {
    COrderDetailPtr o(new COrderDetail());
    o->m_accountInfo = account(1, "880001");
    o->m_strExchangeID = "IF";
    o->m_strProductId = "IF";
    o->m_strInstrumentID = "IF2601";
    o->m_nDirection = ENTRUST_BUY;
    o->m_nOffsetFlag = OFFSET_OPEN;
    o->m_nHedgeFlag = HEDGE_SPECULATION;
    o->m_nVolumeTotal = 2;
    o->m_nVolumeTraded = 1;
    o->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    o->m_nSessionID = 17;
    o->m_strOrderSysID = "S9";
    o->m_dLimitPrice = 3800.2;
    o->m_strOrderRef = "R1";
    // Flags and states are printed as the numbers behind the constants, for example 48 for
    // ENTRUST_BUY and 50 for ENTRUST_STATUS_REPORTED. With no tag the command ID reads -1, and the
    // date, never set, leaves its label with nothing after it.
    EXPECT_EQ(COrderDetailHelper::getLogString(o),
              "[ account: 880001, m_strExchangeID: IF, m_strProductId: IF, m_strInstrumentID: IF2601, "
              "m_nDirection: 48, m_nOffsetFlag: 48, m_nHedgeFlag: 49, m_nVolumeTotal: 2, m_nVolumeTraded: 1, "
              "m_strDate: , m_nOrderStatus: 50, m_nSessionID: 17, m_strOrderSysID: S9, m_dLimitPrice: 3800.2, "
              "m_nCommandID: -1, m_strOrderRef: R1 ]");
    o->m_accountInfo.reset();
    EXPECT_EQ(COrderDetailHelper::getLogString(o), "");

    // The overload for COrderInfo has its own labels, such as m_strExchangeId where the order
    // detail has m_strExchangeID, so the two texts cannot share a search pattern.
    COrderInfoPtr i(new COrderInfo());
    i->m_accountInfo = account(2, "s1");
    i->m_strExchangeId = "SH";
    i->m_strProductId = "";
    i->m_strInstrumentId = "600000";
    i->m_nDirection = ENTRUST_SELL;
    i->m_nOffsetFlag = OFFSET_CLOSE;
    i->m_nHedgeFlag = HEDGE_SPECULATION;
    i->m_nOrderNum = 300;
    i->m_nBusinessNum = 100;
    i->m_dCompleteTime = 0;
    i->m_strErrorMsg = "none";
    i->m_dPrice = 10.5;
    // Neither tag nor response is set: the command ID falls back to -1 and the two strings are
    // empty. The empty local info is what leaves two spaces before the closing bracket.
    EXPECT_EQ(COrderDetailHelper::getLogString(i),
              "[ account: s1, m_strExchangeId: SH, m_strProductId: , m_strInstrumentId: 600000, m_nDirection: 49, "
              "m_nOffsetFlag: 49, m_nHedgeFlag: 49, m_nOrderNum: 300, m_nBusinessNum: 100, m_dCompleteTime: 0, "
              "m_strErrorMsg: none, m_dPrice: 10.5, m_nCommandID: -1, m_strOrderRef: , m_strLocalInfo:  ]");
    // The last three values come from two attached records: command ID and local info from the
    // tag, the order reference from the response.
    i->m_zwTag.reset(new CZwOrderTag());
    i->m_zwTag->m_nCommandID = 5;
    i->m_zwTag->m_strLocalInfo = "L";
    i->m_orderResp.reset(new OrderResp());
    i->m_orderResp->m_strOrderRef = "R7";
    // The closing bracket is part of the search, so these three must be the end of the text.
    EXPECT_NE(COrderDetailHelper::getLogString(i).find("m_nCommandID: 5, m_strOrderRef: R7, m_strLocalInfo: L ]"),
              std::string::npos);
}

// One record is printed twice with only its account exchanged, so any difference between the texts
// comes from the broker type. The fields of both forms are filled in, which shows that a missing
// one was left out by choice and not for want of a value.
TEST(RecordLogText, PositionStatisticsByBrokerType) {
    CPositionStaticsPtr s(new CPositionStatics());
    s->m_accountInfo = account(1, "880001");
    s->m_strExchangeID = "IF";
    s->m_strProductID = "IF";
    s->m_strInstrumentID = "IF2601";
    s->m_nDirection = ENTRUST_SELL;
    s->m_nHedgeFlag = HEDGE_SPECULATION;
    s->m_nPosition = 3;
    s->m_dInstrumentValue = 0.5;
    s->m_nFrozenVolume = 1;
    s->m_bIsToday = false;
    s->m_nYesterdayVolume = 2;
    s->m_nCanUseVolume = 2;
    s->m_nOnRoadVolume = 0;
    // Broker type 1 prints product, direction and hedge flag, but not the yesterday, usable and
    // on-road volumes.
    EXPECT_EQ(CPositionStaticsHelper::getLogString(s),
              "[ account: 880001, m_strExchangeID: IF, m_strProductID: IF, m_strInstrumentID: IF2601, m_nDirection: 49, "
              "m_nHedgeFlag: 49, m_nPosition: 3, m_dInstrumentValue: 0.5, m_nFrozenVolume: 1, m_bIsToday: false ]");
    // Broker type 2 does the reverse: the three volumes appear, while product, direction and hedge
    // flag are gone.
    s->m_accountInfo = account(2, "s1");
    EXPECT_EQ(CPositionStaticsHelper::getLogString(s),
              "[ account: s1, m_strExchangeID: IF, m_strInstrumentID: IF2601, m_nPosition: 3, m_nYesterdayVolume: 2, "
              "m_nCanUseVolume: 2, m_nOnRoadVolume: 0, m_dInstrumentValue: 0.5, m_nFrozenVolume: 1, m_bIsToday: false ]");
    s->m_accountInfo.reset();
    EXPECT_EQ(CPositionStaticsHelper::getLogString(s), "");
}

TEST(RecordLogText, NetValuePrintsThirdMemberFirst) {
    CProductNetValuePtr v(new CProductNetValue());
    v->m_nProductId = 7;
    v->m_dTotalAsset = 1.5;
    v->m_dNetValue = 2.0;
    // The net value stands before the total asset, against the order in which they are set above,
    // and both have four fixed decimals: 2.0 becomes 2.0000.
    EXPECT_EQ(CProductNetValueHelper::getLogString(v), "[7=2.0000,1.5000]");
    EXPECT_EQ(CProductNetValueHelper::getLogString(CProductNetValuePtr()), "");
}

TEST(RecordLogText, UserInfoSkipsUnsetEntries) {
    CGetUserInfoRespPtr r(new CGetUserInfoResp());
    CProductPtr p(new CProduct());
    p->m_nId = 3;
    p->m_strName = "Alpha";
    // The gap in the middle must leave neither text nor a stray separator, and the repeated
    // product must be printed twice.
    r->m_vecProducts = {p, CProductPtr(), p};
    r->m_vecAccounts = {account(1, "a1"), CAccountInfoPtr(), account(2, "a2")};
    r->m_nOrderServerNum1 = 2;
    r->m_nOrderServerNum2 = 5;
    EXPECT_EQ(CGetUserInfoRespHelper::getLogString(r),
              "[ products = (3:Alpha, 3:Alpha), accounts = (a1, a2),OrderServerNum = (2, 5) ]");
    // An empty pointer keeps all labels with empty brackets here, where many other helpers return
    // an empty string.
    EXPECT_EQ(CGetUserInfoRespHelper::getLogString(CGetUserInfoRespPtr()),
              "[ products = (), accounts = (),OrderServerNum = () ]");
}

TEST(RecordLogText, OrderParametersAbbreviatedPastTen) {
    EXPECT_EQ(COrderParamHelper::getLogString(orderParam(1)), kParam1);
    // The two spaces are the inner padding of both brackets with nothing between them.
    EXPECT_EQ(COrderParamHelper::getLogString(std::vector<CCodeOrderParam>()), "[  ]");
    const std::vector<CCodeOrderParam> one{orderParam(1)};
    EXPECT_EQ(COrderParamHelper::getLogString(one), std::string("[ ") + kParam1 + " ]");

    // Ten is the longest list that is still printed in full.
    std::vector<CCodeOrderParam> ten(10, orderParam(1));
    const std::string tenText = COrderParamHelper::getLogString(ten);
    EXPECT_EQ(tenText.compare(0, 2, "[ "), 0);
    size_t count = 0;
    // Counts parameters by their opening text; starting again at pos + 1 keeps the search from
    // finding the same one twice.
    for (size_t pos = tenText.find("( m_account"); pos != std::string::npos; pos = tenText.find("( m_account", pos + 1))
        ++count;
    EXPECT_EQ(count, 10u);
    // The eleventh entry replaces the whole list with a note; the first ten are not printed
    // either. A list of pointers follows the same limit.
    ten.push_back(orderParam(1));
    EXPECT_EQ(COrderParamHelper::getLogString(ten), "[ larger than 10 ... ]");
    EXPECT_EQ(COrderParamHelper::getLogString(paramPtrs(11)), "[ larger than 10 ... ]");

    // A parameter that was never given an account or a stock still has to print. The account is
    // blank, while the stock keeps the four underscores that would join its two parts. The 33
    // characters compared end just after that.
    CCodeOrderParam bare;
    EXPECT_EQ(COrderParamHelper::getLogString(bare).compare(0, 33, "( m_account = , m_stock = ____, m"), 0);
}

TEST(RecordLogText, InstructionLabelsAndEmptyHedgeParam) {
    EXPECT_EQ(COrderCommandHelper::getLogString(COrderCommandPtr()), "[ ]");
    COrderCommandPtr c(new COrderCommand());
    c->m_nID = 11;
    c->m_nProductID = 2;
    c->m_nWorkFlowID = 3;
    c->m_eTradeType = 1;
    c->m_eZwHedgeType = 0;
    c->m_nValidTimeStart = 93000;
    c->m_nValidTimeEnd = 150000;
    c->m_startTime = 1;
    c->m_endTime = 2;
    c->m_eStatus = 0;
    c->m_dDeltNum = 10;
    c->m_dDeltAmount = 0.5;
    c->m_eStopLossType = 0;
    c->m_canceler = "x";
    c->m_strTradingDay = "20260105";
    c->m_bServerRun = true;
    c->m_strSessionTag = "s";
    // Users are joined with a bar and no spaces, giving u1|u2.
    c->m_vUsers = {"u1", "u2"};
    c->m_executer = "e";
    c->m_stockParams = paramPtrs(1);
    // The hedge parameter has not been set and prints as {}. The comma after the parameter list,
    // just before the closing bracket, belongs to the format.
    EXPECT_EQ(COrderCommandHelper::getLogString(c),
              std::string("[ m_nID = 11, m_nProductID = 2, m_nWorkFlowID = 3, m_eTradeType = 1, m_eZwHedgeType = 0, "
                          "m_nValidTimeStart = 93000, m_nValidTimeEnd = 150000, m_startTime = 1, m_endTime = 2, "
                          "m_eStatus = 0, m_dDeltNum = 10, m_dDeltAmount = 0.5, m_eStopLossType = 0, m_canceler = x, "
                          "m_strTradingDay = 20260105, m_bServerRun = true, m_strSessionTag = s, m_vUsers = u1|u2, "
                          "m_executer = e, m_hedgeParam = {}, m_stockParams = [ ") +
                  kParam1 + " ], ]");
    // A filled document appears in BSON's own text form, with spaces inside the braces.
    c->m_hedgeParam = BSON("k" << 1);
    EXPECT_NE(COrderCommandHelper::getLogString(c).find("m_hedgeParam = { k: 1 }, "), std::string::npos);
}

TEST(RecordLogText, TaskRequestCompactAndFullForms) {
    // The compact and the full helper take the same request but differ on an empty pointer: one
    // gives brackets, the other nothing.
    EXPECT_EQ(CCreateTaskHelper::getLogString(CCreateTaskReqPtr()), "[ ]");
    EXPECT_EQ(CCreateTaskReqHelper::getLogString(CCreateTaskReqPtr()), "");

    CCreateTaskReqPtr r(new CCreateTaskReq());
    r->m_bIsRunOnServer = true;
    r->m_eStopLossType = 2;
    r->m_strMachineTag = "m1";
    r->m_stockParams = paramPtrs(2);
    // With no order tag its part is missing altogether. The compact form prints the flag as 1
    // rather than true, joins exchange and instrument directly into IFIF2601, and puts a bar after
    // each parameter, the last included. The numbers 1 and 2 come from paramPtrs.
    EXPECT_EQ(CCreateTaskHelper::getLogString(r),
              "[ m_bIsRunOnServer=1, m_eStopLossType=2, m_strMachineTag=m1, m_stockParams="
              "(account=1____21001____B____1____880001|stock=IFIF2601|ftproduct=IF|op=0|num=1|ordertype=1|pricetype=5"
              "|price=3800.2|validtimestart=93000|validtimeend=150000|deltnum=0)|"
              "(account=1____21001____B____1____880001|stock=IFIF2601|ftproduct=IF|op=0|num=2|ordertype=1|pricetype=5"
              "|price=3800.2|validtimestart=93000|validtimeend=150000|deltnum=0)|, ]");
    // The full form also leaves out the missing tag, so the parameters come first.
    EXPECT_EQ(CCreateTaskReqHelper::getLogString(r).compare(0, 20, "[ m_stockParams = [ "), 0);

    r->m_bIsRunOnServer = false;
    // Past ten parameters both forms abbreviate, each in its own style: the compact one in round
    // brackets without the closing bar, the full one as COrderParamHelper writes it.
    r->m_stockParams = paramPtrs(11);
    r->m_orderTag.reset(new CZwOrderTag());
    r->m_orderTag->m_strUser = "u";
    const std::string compact = CCreateTaskHelper::getLogString(r);
    EXPECT_EQ(compact.compare(0, 13, "[ orderTag = "), 0);
    EXPECT_NE(compact.find(", m_bIsRunOnServer=0, "), std::string::npos);
    EXPECT_NE(compact.find("m_stockParams=(larger than 10 ...), ]"), std::string::npos);
    const std::string full = CCreateTaskReqHelper::getLogString(r);
    // The tag's own bracketed text is nested, which is why a second bracket opens right after the
    // label.
    EXPECT_EQ(full.compare(0, 28, "[ orderTag = [ m_strUser: u,"), 0);
    EXPECT_NE(full.find(" ], m_stockParams = [ larger than 10 ... ], ]"), std::string::npos);
}

TEST(RecordLogText, WorkFlowAndProduct) {
    CProductWorkFlowPtr f(new CProductWorkFlow());
    f->m_nId = 4;
    f->m_strFlowName = "flow";
    CProductWorkFlowNodePtr n1(new CProductWorkFlowNode()), n2(new CProductWorkFlowNode());
    n1->m_vecNames = {"a", "b"};
    n2->m_vecNames = {"c"};
    f->m_nodes = {n1, n2};
    f->m_accounts = {account(1, "x1"), CAccountInfoPtr()};
    // Names within a node are joined by commas, and each node is followed by a space, hence the
    // lone commas after (c). The empty account adds no name.
    EXPECT_EQ(CProductWorkFlowHelper::getLogString(f),
              "[ m_nId: 4, m_strFlowName: flow, m_nodes: (a, b) (c) , , m_accounts: x1  ]");
    EXPECT_EQ(CProductWorkFlowHelper::getLogString(CProductWorkFlowPtr()), "");

    CProductPtr p(new CProduct());
    p->m_nId = 9;
    p->m_strName = "P";
    // Without workflows the product still prints their label, but the closers and traders sections
    // are left out completely.
    EXPECT_EQ(CProductHelper::getLogString(p), "[ m_nId: 9, m_strName: P, [m_workFlows: ], ]");
    p->m_workFlows = {f};
    p->m_closers = {"c1", "c2"};
    p->m_traders = {"t1"};
    // The inner text is taken from the workflow helper, since it is pinned above; this checks only
    // what the product puts around it, including the comma after the workflow.
    EXPECT_EQ(CProductHelper::getLogString(p),
              "[ m_nId: 9, m_strName: P, [m_workFlows: " + CProductWorkFlowHelper::getLogString(f) +
                  ", ], [m_closers: c1, c2], [m_traders: t1] ]");
    EXPECT_EQ(CProductHelper::getLogString(CProductPtr()), "");
}

TEST(RecordLogText, InstrumentDetail) {
    // No space between these brackets, unlike the "[ ]" of commands and task requests.
    EXPECT_EQ(CInstrumentDetailHelper::getLogString(CInstrumentDetailPtr()), "[]");
    CInstrumentDetailPtr i(new CInstrumentDetail());
    i->m_strExchangeID = "SZ";
    i->m_strProductID = "";
    i->m_strInstrumentID = "000001";
    i->m_strInstrumentName = "PAB";
    i->m_nVolumeMultiple = 1;
    i->m_dPriceTick = 0.01;
    i->m_dPreClose = 10.5;
    i->m_dUpStopPrice = 11.55;
    i->m_dDownStopPrice = 9.45;
    i->m_bIsRecent = true;
    i->m_dFloatVolumn = 100;
    i->m_dTotalVolumn = 200;
    i->m_strExpireDate = "99999999";
    i->m_nDayCountFromIPO = -1;
    i->m_strOpenDate = "19910403";
    i->m_nSuspendedType = 0;
    i->m_nMainContract = 0;
    // The labels here drop the member prefixes, so m_strExchangeID reads ExchangeID. An empty
    // product still keeps its label, the flag is written as true, and -1 is printed as it is.
    EXPECT_EQ(CInstrumentDetailHelper::getLogString(i),
              "[ ExchangeID=SZ, ProductID=, InstrumentID=000001, InstrumentName=PAB, VolumeMultiple=1, PriceTick=0.01, "
              "PreClose=10.5, UpStopPrice=11.55, DownStopPrice=9.45, IsRecent=true, FloatVolumn=100, TotalVolumn=200, "
              "ExpireDate=99999999, DayCountFromIPO=-1, OpenDate=19910403, SuspendedType=0, MainContract=0 ]");
}
