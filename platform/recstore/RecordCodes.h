#pragma once
// Coded values of record members beside those of RecordEnums.h: price, volume and trigger
// types, task states and operations, order error ids, contract and calculation codes, the risk
// rule and category codes, and the record type ids. Character-valued codes are held in an int
// ('0' = 48). Constants only; any thread.

namespace zavodurez {

// m_ePriceType, m_eUnfilledPriceType of order parameters and settings.
enum EPriceType {
    PRICE_TYPE_NONE = -1,  // no handling; as unfilled price type: never re-order
    PRICE_TYPE_ASK5 = 0,
    PRICE_TYPE_ASK4 = 1,
    PRICE_TYPE_ASK3 = 2,
    PRICE_TYPE_ASK2 = 3,
    PRICE_TYPE_ASK1 = 4,
    PRICE_TYPE_LATEST = 5,
    PRICE_TYPE_BID1 = 6,
    PRICE_TYPE_BID2 = 7,
    PRICE_TYPE_BID3 = 8,
    PRICE_TYPE_BID4 = 9,
    PRICE_TYPE_BID5 = 10,
    PRICE_TYPE_FIX = 11,
    PRICE_TYPE_LIMIT = 12,
    PRICE_TYPE_OWN_BEST = 13,
    PRICE_TYPE_OPPOSITE_BEST = 14,
};

// m_eVolumeType: ask or bid levels summed, the target, the remainder, the account's capacity.
enum EVolumeType {
    VOLUME_TYPE_ASK1_5 = 0,
    VOLUME_TYPE_ASK1_4 = 1,
    VOLUME_TYPE_ASK1_3 = 2,
    VOLUME_TYPE_ASK1_2 = 3,
    VOLUME_TYPE_ASK1 = 4,
    VOLUME_TYPE_BID1 = 5,
    VOLUME_TYPE_BID1_2 = 6,
    VOLUME_TYPE_BID1_3 = 7,
    VOLUME_TYPE_BID1_4 = 8,
    VOLUME_TYPE_BID1_5 = 9,
    VOLUME_TYPE_TARGET = 10,
    VOLUME_TYPE_REMAIN = 11,
    VOLUME_TYPE_ACCOUNT = 12,
};

// m_eTriggerType, m_eMITType.
enum ETriggerType {
    TRIGGER_NONE = 0,
    TRIGGER_UP = 1,
    TRIGGER_DOWN = 2,
};

// m_eOrderType of tags and order parameters.
enum EOrderType {
    ORDER_TYPE_ORDINARY = 0,
    ORDER_TYPE_ALGORITHM = 1,
    ORDER_TYPE_TIME_SLICED = 2,
    ORDER_TYPE_ALGORITHM_3 = 3,
};

// CZwOrderTag::m_eTradePlatform.
enum ETradePlatform {
    TRADE_PLATFORM_BUILTIN = 0,
    TRADE_PLATFORM_1 = 1,
    TRADE_PLATFORM_2 = 2,
    TRADE_PLATFORM_SCRIPT = 3,
    TRADE_PLATFORM_TIME_SLICED = 5,
};

// m_eStopLossType: 0 none, 3 to 6 the system's own stop-losses, other values the user's.
enum EZwStopLossType {
    STOP_LOSS_NONE = 0,
    STOP_LOSS_SYSTEM_FIRST = 3,
    STOP_LOSS_SYSTEM_LAST = 6,
};

// CClosePositionRequest::m_nStopType.
enum EStopType {
    STOP_TYPE_PROFIT = 1,
    STOP_TYPE_LOSS = 2,
};

// CTaskDetail::m_eStatus (only the numbers are fixed).
enum ETaskStatus {
    TASK_STATUS_0 = 0,
    TASK_STATUS_1 = 1,
    TASK_STATUS_2 = 2,
    TASK_STATUS_RUNNING = 3,
    TASK_STATUS_PAUSED = 4,
    TASK_STATUS_5 = 5,
    TASK_STATUS_6 = 6,
    TASK_STATUS_COMPLETED = 7,
    TASK_STATUS_STOPPED = 8,
    TASK_STATUS_9 = 9,
    TASK_STATUS_EXCEPTION_STOPPED = 10,
    TASK_STATUS_DROPPED = 11,
};

// CTaskOpRecord::m_eOperation.
enum ETaskOperation {
    TASK_OP_RUN = 2,
    TASK_OP_STOP = 3,
    TASK_OP_EXCEPTION_STOP = 4,
    TASK_OP_PAUSE = 5,
    TASK_OP_RESUME = 6,
    TASK_OP_DROP = 7,
    TASK_OP_NONE = 8,
    TASK_OP_COMPLETE = 9,
};

// Run type of a task's script.
enum ESCRIPT_RUN_TYPE {
    SCRIPT_RUN_WORKER = 0,
    SCRIPT_RUN_CALLBACK = 1,
};

// COrderCommandOpRecord::m_nOperation, and the client's instruction operations.
enum ECommandOperation {
    COMMAND_OP_ORDER = -1,
    COMMAND_OP_DISPATCH = 0,
    COMMAND_OP_REJECT = 1,
    COMMAND_OP_EXECUTE = 2,
    COMMAND_OP_CANCEL = 5,
    CLIENT_COMMAND_EXECUTE = 1020,
    CLIENT_COMMAND_DISPATCH = 1021,
    CLIENT_COMMAND_REJECT = 1022,
    CLIENT_COMMAND_CANCEL = 1023,
};

// COrderInfo::m_nErrorID values the system sets itself.
enum EOrderErrorId {
    ORDER_ERROR_NONE = 0,
    ORDER_ERROR_GENERAL = -1,
    ORDER_ERROR_TASK_REFUSED = 100000,
    ORDER_ERROR_NO_ACCOUNT_DATA = 100001,
    ORDER_ERROR_ACCOUNT_NOT_READY = 100002,
    ORDER_ERROR_NO_RESPONSE = 100004,
    ORDER_ERROR_BAD_RESPONSE = 100005,
    ORDER_ERROR_CANCEL_NO_RESPONSE = 100006,
    ORDER_ERROR_GATEWAY_COMPLETE = 100009,
    ORDER_ERROR_QUERY_FAILED = 100010,
    ORDER_ERROR_STATE_FORBIDS = 100011,
};

// Trading status of an account in a market (bit 2: cancels accepted), and market status.
enum EMarketTradeStatusFlag {
    MARKET_TRADE_STATUS_FLAG_NONE = 0,
    MARKET_TRADE_STATUS_FLAG_ORDER = 1,
    MARKET_TRADE_STATUS_FLAG_CANCEL = 2,
    MARKET_TRADE_STATUS_FLAG_TRADE = 3,
};
enum EMarketStatus {
    MARKET_STATUS_NONE = 0,
    MARKET_STATUS_CIRCUIT_BREAK = 4,
    MARKET_STATUS_HALT_TO_CLOSE = 5,
};

// COrderDetail::m_nSecondaryStatus of orders built from order information.
const int SECONDARY_STATUS_FROM_ORDER_INFO = '3';

// CStkCompacts::m_eCompactType, m_eCompactStatus.
enum ECompactType {
    COMPACT_TYPE_FINANCING = '0',
    COMPACT_TYPE_SECURITIES_LENDING = '1',
};
enum ECompactStatus {
    COMPACT_STATUS_OPEN = '0',
    COMPACT_STATUS_PART_REPAID = '1',
    COMPACT_STATUS_REPAID = '2',
    COMPACT_STATUS_CLOSED = '3',
    COMPACT_STATUS_CLOSED_BROKER = '4',
    COMPACT_STATUS_FROM_ORDER = '5',
};

// CCalcInfo::m_eProfitRule, m_eCloseProfitRule, m_eMarginPriceType.
enum EProfitRule {
    PROFIT_RULE_ALL = '1',
    PROFIT_RULE_LOSS_ONLY = '2',
    PROFIT_RULE_GAIN_ONLY = '3',
    PROFIT_RULE_NONE = '4',
};
const int CLOSE_PROFIT_RULE_NOT_AVAILABLE = '2';
enum EMarginPriceType {
    MARGIN_PRICE_PRE_SETTLEMENT = '1',
    MARGIN_PRICE_SETTLEMENT = '2',
    MARGIN_PRICE_CLOSE_AVERAGE = '3',
    MARGIN_PRICE_OPEN = '4',
};

// m_eFutureTradeType ('4' also as m_ePositionType: a leg of a combination).
enum EFutureTradeType {
    FUTURE_TRADE_COMMON = '0',
    FUTURE_TRADE_COMBINATION = '4',
};

// CZwOrderTag::m_eZwHedgeType of positions placed by one hedge instruction, which the margin
// pooling charges for the larger position only (the character '2').
const int TAG_HEDGE_TYPE_POOLED = '2';

// CInstrumentDetail::m_eBigSideMargin.
enum EBigSideMargin {
    BIG_SIDE_MARGIN_EXCLUDED = '0',
    BIG_SIDE_MARGIN_ON = '1',
};

// CStkSubjects::m_eFinStatus, m_eSloStatus ('0' open), m_eAssureStatus ('0' accepted).
const int SUBJECT_STATUS_OPEN = '0';

// Broker exchange-type codes of stock answers.
enum EBrokerExchangeType {
    BROKER_EXCHANGE_OTHER = '0',
    BROKER_EXCHANGE_SH = '1',
    BROKER_EXCHANGE_SZ = '2',
    BROKER_EXCHANGE_8 = '8',
    BROKER_EXCHANGE_NEEQ = '9',
    BROKER_EXCHANGE_NEEQ_A = 'A',
    BROKER_EXCHANGE_D = 'D',
    BROKER_EXCHANGE_H = 'H',
    BROKER_EXCHANGE_HGT = 'I',
};

// CFtProductCompliance::m_eHedgeFlags (bits; '1', '2', '3' in that order).
enum EZWRCHedgeFlagType {
    RC_HEDGE_SPECULATION = 1,
    RC_HEDGE_ARBITRAGE = 2,
    RC_HEDGE_HEDGE = 4,
};

// CFtCombProductPair::m_eRestriction.
enum EFtCombProductDirection {
    CBD_POSITIVE = 0,
    CBD_NEGATIVE = 1,
};

// CCategoryInfo::m_eSysType.
enum EZwCategorySysType {
    CATEGORY_SYS_CUSTOM = 0,
    CATEGORY_SYS_ENGINE = 1,
    CATEGORY_SYS_CONDITIONAL = 6,
    CATEGORY_SYS_LOGIC_GROUP = 8,
};

// CCategoryInfo::m_eTradeType, COperationTypedStockRC::m_nMarketKind.
enum EZwCategoryTradeType {
    CATEGORY_TRADE_ALL = -1,
    CATEGORY_TRADE_STOCK = 0,
    CATEGORY_TRADE_FUTURE = 1,
    CATEGORY_TRADE_STOCK_OPTION = 3,
    CATEGORY_TRADE_NEEQ = 4,
    CATEGORY_TRADE_HGT = 7,
};

// CRCTypeKey::m_eScopeType. Fixed to int: a decoded key text may carry any scope number.
enum EZWRCScopeType : int {
    RC_SCOPE_GLOBAL = 0,
    RC_SCOPE_ACCOUNT_GROUP = 1,
    RC_SCOPE_PRODUCT = 2,
    RC_SCOPE_ACCOUNT = 3,
    RC_SCOPE_PRODUCT_GROUP = 4,
};

// Condition state of a risk rule ("无", "满足" / "不满足").
enum EZWRCConditionType {
    RC_CONDITION_NONE = 0,
    RC_CONDITION_MET = 1,
};

// CRCTypeKey::m_nRuleKind.
enum ERcRuleKind {
    RC_RULE_NET_VALUE_STOP_LOSS = 3,
    RC_RULE_OPERATION_SET = 4,
    RC_RULE_ORDER_PRICE_LIMIT = 5,
    RC_RULE_FUTURE_SPECULATION = 6,
    RC_RULE_FUTURE_PRODUCT = 7,
    RC_RULE_BLACK_WHITE_LIST = 9,
    RC_RULE_ASSETS = 12,
    RC_RULE_STOCK_CANCEL_RATIO = 13,
    RC_RULE_ORDER_FREQUENCY = 14,
    RC_RULE_STOCK_ORDER_COUNT = 15,
    RC_RULE_STOCK_NET_BUY = 16,
};

// CConditionalCategory::m_nConditionKind.
enum EConditionalKind {
    CONDITION_FLOAT_CAPITAL = 2001,
    CONDITION_TOTAL_CAPITAL = 2002,
    CONDITION_2003 = 2003,
    CONDITION_FLOAT_MARKET_VALUE = 2004,
    CONDITION_TOTAL_MARKET_VALUE = 2005,
    CONDITION_DAYS_SINCE_LISTING = 2901,
    CONDITION_DAYS_TO_EXPIRY = 2902,
    CONDITION_BOND_REMAINING_YEARS = 2903,
    CONDITION_MODIFIED_DURATION = 2904,
    CONDITION_2905 = 2905,
    CONDITION_2906 = 2906,
    CONDITION_2907 = 2907,
    CONDITION_ISSUER = 2908,
    CONDITION_PURCHASE_START_DATE = 2909,
};

// CAssetsWeightInfo::m_nInstrumentScope.
enum EInstrumentScope {
    INSTRUMENT_SCOPE_ALL = 0,
    INSTRUMENT_SCOPE_SINGLE = 1,
    INSTRUMENT_SCOPE_PRODUCT = 2,
    INSTRUMENT_SCOPE_ISSUER = 3,
};

// CValueRange::m_nCompare1/2 and m_nValueKind.
enum EValueCompare {
    VALUE_COMPARE_NONE = -1,
    VALUE_COMPARE_GT = 0,
    VALUE_COMPARE_LT = 1,
    VALUE_COMPARE_GE = 2,
    VALUE_COMPARE_LE = 3,
    VALUE_COMPARE_NE = 4,
};
const int VALUE_KIND_RATIO = 0;

// Record type ids (IData::getBaseId); the scripting globals carry the same names.
enum EDataTypeId {
    ZW_CCodeOrderParam = 532,
    ZW_CCodeOrderParamList = 533,
    ZW_COrderCommand = 535,
    ZW_COrderInfo = 539,
    ZW_CTaskDetail = 541,
    ZW_COrderDetail = 542,
    ZW_CAccountDetail = 543,
    ZW_CDealDetail = 544,
    ZW_CPositionDetail = 545,
    ZW_CDealStatics = 546,
    ZW_CPositionStatics = 547,
    ZW_CPriceData = 548,
    ZW_CInstrumentFee = 555,
    ZW_COrderError = 556,
    ZW_CCancelError = 557,
    ZW_CCalcInfo = 567,
    ZW_CExchangeStatus = 570,
    ZW_CCombinePositionDetail = 602,
    ZW_CStructuredFundInfo = 620,
    ZW_CCoveredStockPosition = 632,
    ZW_CExchangeRateInfo = 636,
    ZW_CPortfolioIncrement = 653,
    ZW_CPortfolioIncrementDeal = 654,
    ZW_CPortfolioIncrementPosition = 655,
    ZW_CPositionTradeTable = 661,
    ZW_PositionStatics = 8233,
    ZW_CHGTSettlementDetail = 11334,
    ZW_CStkSubjects = 13901,
    ZW_CStkCompacts = 13902,
    ZW_CStockSettlementDetail = 16715,
    ZW_StockQueryPledgeResp = 16768,
    ZW_StockQuerySubscribInfoResp = 16770,
};

}  // namespace zavodurez
