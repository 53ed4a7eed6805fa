#pragma once
// Text constants shared by every deliverable. Each is a const object with internal linkage:
// every source file that includes this header holds its own copy, all of the same value.
// Groups stay in this order; nothing writes to them.
#include <string>

#include "toolbox/StringUtil.h"

namespace zavodurez {

// Group 1: service names.
static const std::string SERVICE_LOGIN = "yv_login";
static const std::string SERVICE_LOGOUT = "yv_logout";
static const std::string SERVICE_FUTURE_TRADE = "future_trade";
static const std::string SERVICE_FUTURE_QUOTE = "future_quote";
static const std::string SERVICE_STOCK_TRADE = "stock_trade";
static const std::string SERVICE_STOCK_QUOTE = "stock_quote";
static const std::string SERVICE_PROXY = "proxy";
static const std::string SERVICE_WEBSERVICE = "webservice";
static const std::string SERVICE_TRADING_MONITOR = "tradingmonitor";
static const std::string SERVICE_RISK_CONTROL = "riskcontrol";
static const std::string SERVICE_INDEX = "indexservice";
static const std::string SERVICE_BROKER = "brokerservice";

// Group 2: risk-control channels, each base with its polling and test forms.
static const std::string RC_CHANNEL_ACC = "rc_acc";
static const std::string RC_CHANNEL_ACC_POLLING = "rc_acc_polling";
static const std::string RC_CHANNEL_ACC_TEST = "rc_acc_test";
static const std::string RC_CHANNEL_PD = "rc_pd";
static const std::string RC_CHANNEL_PD_POLLING = "rc_pd_polling";
static const std::string RC_CHANNEL_PD_TEST = "rc_pd_test";
static const std::string RC_CHANNEL_GD = "rc_gd";
static const std::string RC_CHANNEL_GD_POLLING = "rc_gd_polling";
static const std::string RC_CHANNEL_GD_TEST = "rc_gd_test";
static const std::string RC_CHANNEL_GRP = "rc_grp";
static const std::string RC_CHANNEL_GRP_POLLING = "rc_grp_polling";
static const std::string RC_CHANNEL_GRP_TEST = "rc_grp_test";
static const std::string RC_CHANNEL_PRDGRP = "rc_prdgrp";
static const std::string RC_CHANNEL_PRDGRP_POLLING = "rc_prdgrp_polling";
static const std::string RC_CHANNEL_PRDGRP_TEST = "rc_prdgrp_test";

// Group 3: markers.
// Secondary id of a top-level (real) account.
static const std::string SUPER_ACCOUNT_SUB_ID = "";
// Field separator of the terminal-information text.
static const std::string LOCAL_INFO_SEPARATOR = "|";
static const std::string EMPTY_MARKER = "";

// Group 4: single-character texts.
static const std::string CHAR_TEXT_0 = "0";
static const std::string CHAR_TEXT_1 = "1";
static const std::string CHAR_TEXT_2 = "2";
static const std::string CHAR_TEXT_3 = "3";
static const std::string CHAR_TEXT_4 = "4";
static const std::string CHAR_TEXT_5 = "5";
static const std::string CHAR_TEXT_6 = "6";
static const std::string CHAR_TEXT_7 = "7";

// Group 5: keys and operators.
// Separator inside every composite key of the system: defined once in the toolbox.
using utils::KEY_SPLITTER;
// Operator written into task-operation records when the system acts by itself.
static const std::string SYSTEM_OPERATOR = "系统";

// Group 6: reverse-repo codes by term, shortest first; Shenzhen codes are not in numeric order.
static const std::string SH_REPO_1D = "204001";
static const std::string SH_REPO_2D = "204002";
static const std::string SH_REPO_3D = "204003";
static const std::string SH_REPO_4D = "204004";
static const std::string SH_REPO_7D = "204007";
static const std::string SH_REPO_14D = "204014";
static const std::string SH_REPO_28D = "204028";
static const std::string SH_REPO_91D = "204091";
static const std::string SH_REPO_182D = "204182";
static const std::string SZ_REPO_1D = "131810";
static const std::string SZ_REPO_2D = "131811";
static const std::string SZ_REPO_3D = "131800";
static const std::string SZ_REPO_4D = "131809";
static const std::string SZ_REPO_7D = "131801";
static const std::string SZ_REPO_14D = "131802";
static const std::string SZ_REPO_28D = "131803";
static const std::string SZ_REPO_91D = "131805";
static const std::string SZ_REPO_182D = "131806";
// Default order address of the gateway and the unfilled first field of the terminal text.
static const std::string DEFAULT_ORDER_ADDRESS = "";

// One reverse-repo term: its Shanghai and Shenzhen codes and its length in days.
struct RepoTerm {
    const std::string* shCode;
    const std::string* szCode;
    int days;
};
static const RepoTerm REPO_TERMS[] = {
    {&SH_REPO_1D, &SZ_REPO_1D, 1},      {&SH_REPO_2D, &SZ_REPO_2D, 2},
    {&SH_REPO_3D, &SZ_REPO_3D, 3},      {&SH_REPO_4D, &SZ_REPO_4D, 4},
    {&SH_REPO_7D, &SZ_REPO_7D, 7},      {&SH_REPO_14D, &SZ_REPO_14D, 14},
    {&SH_REPO_28D, &SZ_REPO_28D, 28},   {&SH_REPO_91D, &SZ_REPO_91D, 91},
    {&SH_REPO_182D, &SZ_REPO_182D, 182},
};

// Term in days of a reverse-repo code (whole-text match, Shanghai code first, shortest term
// first; the market is not consulted); -1 for any other code.
inline int repoTermDays(const std::string& code) {
    for (const RepoTerm& term : REPO_TERMS)
        if (code == *term.shCode || code == *term.szCode) return term.days;
    return -1;
}

// Tables of the persistence service: the trading data (tasks, sub-accounts, portfolios, costs,
// counters) and the repurchase and pledge records.
const char* const TRADE_DATA_TABLE = "ZwTradeData";
const char* const REPURCHASE_DATA_TABLE = "ZwLoanRepurchaseImpawnData";

// Documents of the trading-data table shared by the portfolios: the removal list of the
// trading day and the portfolio-id counter.
const char* const REMOVE_PORTFOLIO_KEY = "remove_portfolio";
const char* const PORTFOLIO_ID_COUNTER_KEY = "nPortfolioId_redis";

}  // namespace zavodurez
