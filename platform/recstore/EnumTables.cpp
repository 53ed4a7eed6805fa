// Display texts of the record enumerations, registered in TypeManager while the library loads.
#include <string>
#include <vector>

#include "recstore/EnumTexts.h"
#include "recstore/RecordEnums.h"
#include "recstore/TypeManager.h"

namespace zavodurez {
namespace {

// A plain aggregate, so each table below is an array of constants. The value is an int, which lets
// enumerators, bare numbers and character codes share the one row type.
struct EnumRow {
    int value;
    const char* text;
};

// Filled while the library loads, read only afterwards.
std::vector<std::string>& tableNames() {
    // Built on the first call, so the list exists by the time the first add appends to it while
    // the library loads.
    static std::vector<std::string> s_names;
    return s_names;
}

// Taking the array by reference lets the compiler deduce N, so a row added to a table is
// registered without a count to update.
template <size_t N>
void add(const char* name, const EnumRow (&rows)[N]) {
    // Names are kept in call order. Nothing looks for duplicates here, so a second add with one
    // name would list that name twice.
    tableNames().push_back(name);
    std::vector<EnumItem> items;
    for (size_t i = 0; i < N; ++i) items.push_back(EnumItem{rows[i].value, rows[i].text, 0});
    TypeManager::instance()->registerEnum(name, items);
}

const EnumRow kBrokerTypes[] = {
    {BROKER_TYPE_FUTURE, "期货"},       {BROKER_TYPE_STOCK, "股票"},         {BROKER_TYPE_CREDIT, "信用"},
    {BROKER_TYPE_GOLD, "黄金"},         {BROKER_TYPE_FUTURE_LIKE, "期货类"}, {BROKER_TYPE_STOCK_OPTION, "股票期权"},
    {BROKER_TYPE_HGT, "沪港通"},        {BROKER_TYPE_NEEQ, "新三板"},
};

// The codes run from 0 to 49 without a gap, but lookup compares the value and not the position, so
// rows may be reordered. Two rows with one code would make operationTypeText return the first.
const EnumRow kOperationTypes[] = {
    {0, "开多"},           {1, "平昨多"},         {2, "平今多"},         {3, "开空"},
    {4, "平昨空"},         {5, "平今空"},         {6, "平多(平今优先)"}, {7, "平多(平昨优先)"},
    {8, "平空(平今优先)"}, {9, "平空(平昨优先)"}, {10, "开空(平今优先)"}, {11, "开空(平昨优先)"},
    {12, "开多(平今优先)"}, {13, "开多(平昨优先)"}, {14, "平多"},          {15, "平空"},
    {16, "开仓"},          {17, "平仓"},          {18, "买入"},          {19, "卖出"},
    {20, "融资买入"},      {21, "融券卖出"},      {22, "买券还券"},      {23, "直接还券"},
    {24, "卖券还款"},      {25, "直接还款"},      {26, "基金申购"},      {27, "基金赎回"},
    {28, "基金合并"},      {29, "基金分拆"},      {30, "质押入库"},      {31, "质押出库"},
    {32, "买入开仓"},      {33, "卖出平仓"},      {34, "卖出开仓"},      {35, "买入平仓"},
    {36, "备兑开仓"},      {37, "备兑平仓"},      {38, "认购行权"},      {39, "认沽行权"},
    {40, "证券锁定"},      {41, "证券解锁"},      {42, "定价买入"},      {43, "定价卖出"},
    {44, "确认买入"},      {45, "确认卖出"},      {46, "互报确认买入"},  {47, "互报确认卖出"},
    {48, "限价买入"},      {49, "限价卖出"},
};

const EnumRow kHedgeFlags[] = {{HEDGE_SPECULATION, "投机"}, {HEDGE_ARBITRAGE, "套利"}, {HEDGE_HEDGE, "套保"}};

const EnumRow kDirections[] = {{ENTRUST_BUY, "买入"}, {ENTRUST_SELL, "卖出"}};

const EnumRow kOffsetFlags[] = {{OFFSET_PLEDGE_IN, "质押入库"}, {OFFSET_PLEDGE_OUT, "质押出库"}};

const EnumRow kEntrustStatus[] = {{ENTRUST_STATUS_REPORTED, "已报"}};

const EnumRow kEntrustTypes[] = {{ENTRUST_LOCK, "锁定"}, {ENTRUST_UNLOCK, "解锁"}};

// The codes are characters widened to int: in ASCII 'v' is registered as 118 and 'z' as 122.
const EnumRow kBrokerPriceTypes[] = {
    {'v', "两网及退市交易做市限价"}, {'w', "协议定价"}, {'x', "协议成交确认"},
    {'y', "协议互报成交确认"},       {'z', "做市限价"},
};

const EnumRow kExchangeStatus[] = {
    {EXCHANGE_BEFORE_OPEN, "开盘前"},          {EXCHANGE_NO_TRADING, "非交易"},
    {EXCHANGE_CONTINUOUS, "连续交易"},         {EXCHANGE_AUCTION_ORDERING, "集合竞价报单"},
    {EXCHANGE_AUCTION_BALANCE, "集合竞价价格平衡"}, {EXCHANGE_AUCTION_MATCH, "集合竞价撮合"},
    {EXCHANGE_CLOSED, "收盘"},
};

const EnumRow kLoginStatus[] = {
    {LOGIN_STATUS_NONE, "尚未登录"},   {LOGIN_STATUS_OK, "登录成功"},     {LOGIN_STATUS_PREPARING, "准备登录"},
    {LOGIN_STATUS_LOGGING, "登录中"},  {LOGIN_STATUS_FAILED, "登录失败"}, {LOGIN_STATUS_INITIALIZING, "初始化中"},
    {LOGIN_STATUS_CLOSED_MARKET, "休市中"},
};

const EnumRow kCommandStatus[] = {
    {COMMAND_REJECTED, "驳回"}, {COMMAND_COMPLETED, "完成"}, {COMMAND_CANCELED, "已撤销"}, {COMMAND_RISK_REJECTED, "风控"},
};

// Returns a value only so that a constant's initialiser can call it. A new table needs its line
// here, or neither TypeManager nor enumTableNames learns of it.
bool registerTables() {
    add("zavodurez::EZWBrokerType", kBrokerTypes);
    add("zavodurez::EOperationType", kOperationTypes);
    add("zavodurez::EHedge_Flag_Type", kHedgeFlags);
    add("zavodurez::EEntrustBS", kDirections);
    add("zavodurez::EOffset_Flag_Type", kOffsetFlags);
    add("zavodurez::EEntrustStatus", kEntrustStatus);
    add("zavodurez::EEntrustTypes", kEntrustTypes);
    add("zavodurez::EBrokerPriceType", kBrokerPriceTypes);
    add("zavodurez::EExchangeStatus", kExchangeStatus);
    add("zavodurez::EBROKER_LOGIN_STATUS", kLoginStatus);
    add("zavodurez::EOrderCommandStatus", kCommandStatus);
    return true;
}

// Initialising this constant is what runs the registration.
const bool s_tablesRegistered = registerTables();

}  // namespace

// Scans the constant table itself and not TypeManager, so the answer does not depend on
// registration having run. Code 18 gives "买入"; 50 and -1 match no row.
std::string operationTypeText(int operation) {
    for (const EnumRow& row : kOperationTypes)
        if (row.value == operation) return row.text;
    // An empty text marks an unknown code, since no row has an empty text.
    return "";
}
// Returns a copy, so a caller may sort or change its list without touching the registered one.
std::vector<std::string> enumTableNames() { return tableNames(); }

}  // namespace zavodurez
