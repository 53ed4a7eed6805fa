/*
 * Names the codes that integer members of the records hold. Two kinds are mixed: plain small
 * integers, as for broker types and command states, and characters, where '2' is the number 50.
 * The enums are unscoped, so their names share one namespace, kept apart by prefixes, and their
 * values convert to int without a cast. Records carry the bare numbers into their BSON form, so
 * renumbering a code would change the meaning of documents already written.
 */
#pragma once
// Enumerations of the record members. Character-valued codes are held in an int ('0' = 48);
// the enumerations that carry broker characters beyond their named codes are int-based.
// Display texts are registered in TypeManager as "zavodurez::<enum name>" (EnumTables.cpp).

namespace zavodurez {

// CAccountInfo::m_nBrokerType (integers).
enum EZWBrokerType {
    BROKER_TYPE_FUTURE = 1,
    BROKER_TYPE_STOCK = 2,
    BROKER_TYPE_CREDIT = 3,
    BROKER_TYPE_GOLD = 4,
    BROKER_TYPE_FUTURE_LIKE = 5,
    BROKER_TYPE_STOCK_OPTION = 6,
    BROKER_TYPE_HGT = 7,
    BROKER_TYPE_NEEQ = 10,
};

// COrderDetail::m_nOrderStatus (characters).
enum EEntrustStatus {
    // The codes run from '2' to '9', that is 50 to 57, so a status of plain 5 matches none of
    // them. Two codes are named canceled; a test against one misses the other.
    ENTRUST_STATUS_REPORTED = '2',
    ENTRUST_STATUS_3 = '3',
    ENTRUST_STATUS_4 = '4',
    ENTRUST_STATUS_CANCELED_5 = '5',
    ENTRUST_STATUS_CANCELED_6 = '6',
    ENTRUST_STATUS_7 = '7',
    ENTRUST_STATUS_FINAL_8 = '8',
    ENTRUST_STATUS_REJECTED = '9',
};

// m_nDirection.
enum EEntrustBS {
    ENTRUST_BUY = '0',
    ENTRUST_SELL = '1',
};

// m_nOffsetFlag.
enum EOffset_Flag_Type : int {
    // The fixed int type makes it well defined to convert a number that has no name here. A test
    // for "not OFFSET_OPEN" is wider than a test for a close, since the pledge codes 'Q' (81) and
    // 'B' (66) pass it too.
    OFFSET_OPEN = '0',
    OFFSET_CLOSE = '1',
    OFFSET_CLOSE_2 = '2',
    OFFSET_CLOSE_TODAY = '3',
    OFFSET_CLOSE_YESTERDAY = '4',
    OFFSET_CLOSE_5 = '5',
    OFFSET_CLOSE_6 = '6',
    OFFSET_PLEDGE_IN = 'Q',
    OFFSET_PLEDGE_OUT = 'B',
};

// m_nHedgeFlag.
enum EHedge_Flag_Type {
    // EZWRCHedgeFlagType holds the same three flags as bits: code c is bit 1 << (c - '1'), so '3'
    // gives 1 << 2 = 4.
    HEDGE_SPECULATION = '1',
    HEDGE_ARBITRAGE = '2',
    HEDGE_HEDGE = '3',
};

// m_eSideFlag.
enum ESideFlag {
    SIDE_LONG = '0',
    SIDE_SHORT = '1',
    SIDE_COVERED = '2',
};

// m_eCoveredFlag.
enum ECoveredFlag {
    COVERED_NO = '0',
    COVERED_YES = '1',
};

// m_eBrokerPriceType (characters; only the codes that carry rules are named).
enum EBrokerPriceType : int {
    BROKER_PRICE_MARKET = '1',
    BROKER_PRICE_LIMIT = '2',
    BROKER_PRICE_7 = '7',
    // Orders of "HGT" accounts: outside continuous trading, in it, and a close below one lot.
    BROKER_PRICE_HGT_OTHER = 92,
    // The HGT codes are plain numbers: 92 to 94 lie between 'Z' (90) and 'e' (101), so they
    // collide with none of the character codes here.
    BROKER_PRICE_HGT_CONTINUOUS = 93,
    BROKER_PRICE_HGT_ODD_CLOSE = 94,
    BROKER_PRICE_FUND_SUBSCRIBE = 'O',
    BROKER_PRICE_FUND_MERGE_SPLIT = 'Z',
    BROKER_PRICE_PENDING_RETURN = 'e',
};

// m_eEntrustType.
enum EEntrustTypes : int {
    ENTRUST_BUY_SELL = '0',
    ENTRUST_OPTION = '1',
    ENTRUST_FINANCING = '6',
    ENTRUST_SLO = '7',
    ENTRUST_8 = '8',
    ENTRUST_CREDIT_NORMAL = '9',
    ENTRUST_EXERCISE = ';',
    ENTRUST_LOCK = '<',
    ENTRUST_UNLOCK = '=',
};

// m_eOperationType (0..49; -1 none).
enum EOperationType {
    OPT_NONE = -1,
    OPT_OPEN_LONG = 0,
    OPT_CLOSE_LONG_HISTORY = 1,
    OPT_CLOSE_LONG_TODAY = 2,
    OPT_OPEN_SHORT = 3,
    OPT_CLOSE_SHORT_HISTORY = 4,
    OPT_CLOSE_SHORT_TODAY = 5,
    OPT_CLOSE_LONG_TODAY_FIRST = 6,
    OPT_CLOSE_LONG_HISTORY_FIRST = 7,
    OPT_CLOSE_SHORT_TODAY_FIRST = 8,
    OPT_CLOSE_SHORT_HISTORY_FIRST = 9,
    OPT_OPEN_SHORT_CLOSE_TODAY_FIRST = 10,
    OPT_OPEN_SHORT_CLOSE_HISTORY_FIRST = 11,
    OPT_OPEN_LONG_CLOSE_TODAY_FIRST = 12,
    OPT_OPEN_LONG_CLOSE_HISTORY_FIRST = 13,
    OPT_CLOSE_LONG = 14,
    OPT_CLOSE_SHORT = 15,
    OPT_OPEN = 16,
    OPT_CLOSE = 17,
    OPT_BUY = 18,
    OPT_SELL = 19,
    OPT_FIN_BUY = 20,
    OPT_SLO_SELL = 21,
    OPT_BUY_SECU_REPAY = 22,
    OPT_DIRECT_SECU_REPAY = 23,
    OPT_SELL_CASH_REPAY = 24,
    OPT_DIRECT_CASH_REPAY = 25,
    OPT_FUND_SUBSCRIBE = 26,
    OPT_FUND_REDEMPTION = 27,
    OPT_FUND_MERGE = 28,
    OPT_FUND_SPLIT = 29,
    OPT_PLEDGE_IN = 30,
    OPT_PLEDGE_OUT = 31,
    OPT_OPTION_BUY_OPEN = 32,
    OPT_OPTION_SELL_CLOSE = 33,
    OPT_OPTION_SELL_OPEN = 34,
    OPT_OPTION_BUY_CLOSE = 35,
    OPT_OPTION_COVERED_OPEN = 36,
    OPT_OPTION_COVERED_CLOSE = 37,
    OPT_OPTION_CALL_EXERCISE = 38,
    OPT_OPTION_PUT_EXERCISE = 39,
    OPT_OPTION_SECU_LOCK = 40,
    OPT_OPTION_SECU_UNLOCK = 41,
    OPT_NEEQ_FIXED_BUY = 42,
    OPT_NEEQ_FIXED_SELL = 43,
    OPT_NEEQ_CONFIRM_BUY = 44,
    OPT_NEEQ_CONFIRM_SELL = 45,
    OPT_NEEQ_MUTUAL_BUY = 46,
    OPT_NEEQ_MUTUAL_SELL = 47,
    OPT_NEEQ_LIMIT_BUY = 48,
    OPT_NEEQ_LIMIT_SELL = 49,
};

// COrderCommand::m_eTradeType, CZwOrderTag::m_eTraderType (bit flags).
enum EZwTraderType {
    TRADER_TYPE_STOCK = 1,
    TRADER_TYPE_FUTURE = 2,
    TRADER_TYPE_BASKET = 4,
    TRADER_TYPE_CREDIT = 8,
    TRADER_TYPE_128 = 128,
    TRADER_TYPE_256 = 256,
    // A bit of its own (65536), not the union of the others: TRADER_TYPE_ALL & TRADER_TYPE_STOCK
    // is 0, so a mask test must ask for it separately.
    TRADER_TYPE_ALL = 0x10000,
};

// m_eZwHedgeType.
enum EZwHedgeType {
    // Plain integers: ZW_HEDGE_PAIR_BOTH is 2, while TAG_HEDGE_TYPE_POOLED is the character '2'
    // (50), so the two never compare equal.
    ZW_HEDGE_NONE = 0,
    ZW_HEDGE_BASKET = 1,
    ZW_HEDGE_PAIR_BOTH = 2,
    ZW_HEDGE_PAIR_FIRST = 3,
};

// CExchangeStatus::m_eExchangeStatus (characters).
enum EExchangeStatus {
    EXCHANGE_BEFORE_OPEN = '0',
    EXCHANGE_NO_TRADING = '1',
    EXCHANGE_CONTINUOUS = '2',
    EXCHANGE_AUCTION_ORDERING = '3',
    EXCHANGE_AUCTION_BALANCE = '4',
    EXCHANGE_AUCTION_MATCH = '5',
    EXCHANGE_CLOSED = '6',
};

// CAccountInfo::m_eLoginStatus.
enum EBROKER_LOGIN_STATUS {
    LOGIN_STATUS_NONE = -1,
    LOGIN_STATUS_OK = 0,
    LOGIN_STATUS_PREPARING = 1,
    LOGIN_STATUS_LOGGING = 2,
    LOGIN_STATUS_FAILED = 3,
    LOGIN_STATUS_INITIALIZING = 4,
    LOGIN_STATUS_CLOSED_MARKET = 6,
};

// COrderCommand::m_eStatus.
enum EOrderCommandStatus {
    COMMAND_PENDING = -1,
    COMMAND_WAITING = 0,
    COMMAND_REJECTED = 1,
    COMMAND_RUNNING = 2,
    COMMAND_IN_FLOW = 3,
    COMMAND_COMPLETED = 4,
    COMMAND_CANCELED = 5,
    COMMAND_ENDED = 6,
    COMMAND_RISK_REJECTED = 7,
};

}  // namespace zavodurez
