#pragma once
// Daemon method names and portfolio persistence keys; included only where used.
#include <string>

namespace zavodurez {

static const std::string AT_MARKER = "@";
// Daemon protocol: opening and closing a client session.
static const std::string DAEMON_METHOD_CONNECT = "connect";
static const std::string DAEMON_METHOD_DISCONNECT = "disconnect";
// Persistence key of the list of removed portfolios.
static const std::string PORTFOLIO_REMOVED_KEY = "remove_portfolio";
// Persistence key of the trading day's last portfolio id.
static const std::string PORTFOLIO_LAST_ID_KEY = "nPortfolioId_redis";

}  // namespace zavodurez
