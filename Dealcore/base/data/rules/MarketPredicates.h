#pragma once
// The one home of the market and code rules: market codes by name, market predicates over
// both spellings of a futures market (the short codes "SF", "DF", "ZF", "IF" and the
// exchanges' names), and the security-code predicates over (market, code) of the Shanghai
// and Shenzhen markets (shares, funds, ETFs, bonds, repos, standard bonds, subscription codes
// and fixed lists). Pure inline functions, no
// state, callable from any thread. Market words and code prefixes compare exactly and
// case-sensitively; a code shorter than a prefix never begins with it. New market or code
// rules go here, not into the helpers that use them.
#include <cstddef>
#include <cstring>
#include <string>

namespace zavodurez {

// Market codes of the service.
constexpr char MARKET_SH[] = "SH";
constexpr char MARKET_SZ[] = "SZ";
constexpr char MARKET_NEEQ[] = "NEEQ";
constexpr char MARKET_HGT[] = "HGT";              // the stock-connect market
constexpr char MARKET_SH_OPTION[] = "SHO";        // stock options
constexpr char MARKET_GOLD[] = "SHGE";
constexpr char MARKET_FOREIGN_FUTURE[] = "WP";
// The futures exchanges under their short codes and their names.
constexpr char MARKET_SHFE[] = "SF";
constexpr char MARKET_DCE[] = "DF";
constexpr char MARKET_CZCE[] = "ZF";
constexpr char MARKET_CFFEX[] = "IF";
constexpr char EXCHANGE_SHFE[] = "SHFE";
constexpr char EXCHANGE_DCE[] = "DCE";
constexpr char EXCHANGE_CZCE[] = "CZCE";
constexpr char EXCHANGE_CFFEX[] = "CFFEX";
// Other spellings that outside systems send, turned into the service's codes by
// DataHelper::switchMarketName: the stock exchanges' own abbreviations and the feed's
// futures codes.
constexpr char MARKET_NAME_SSE[] = "SSE";
constexpr char MARKET_NAME_SZSE[] = "SZSE";
constexpr char MARKET_FEED_SHFE[] = "SC";
constexpr char MARKET_FEED_CZCE[] = "ZC";
constexpr char MARKET_FEED_DCE[] = "DC";

// Prefix tests of literal prefixes, their length known at compile time (these run per order
// and per instrument of a category, so they stay free of strlen and allocation).
template <size_t N>
inline bool codeBegins(const std::string& code, const char (&prefix)[N]) {
    return code.size() >= N - 1 && std::memcmp(code.data(), prefix, N - 1) == 0;
}
// The same for a prefix known only at run time.
inline bool codeBeginsText(const std::string& code, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return code.size() >= n && std::memcmp(code.data(), prefix, n) == 0;
}
// The code begins with `prefix` and the next character lies in [lo, hi].
template <size_t N>
inline bool codeBeginsThenIn(const std::string& code, const char (&prefix)[N], char lo, char hi) {
    return code.size() > N - 1 && codeBegins(code, prefix) && code[N - 1] >= lo && code[N - 1] <= hi;
}
// The whole text equals the literal.
template <size_t N>
inline bool textIs(const std::string& text, const char (&literal)[N]) {
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

inline bool isShMarket(const std::string& m) { return textIs(m, MARKET_SH); }
inline bool isSzMarket(const std::string& m) { return textIs(m, MARKET_SZ); }
inline bool isShOrSzMarket(const std::string& m) { return isSzMarket(m) || isShMarket(m); }
inline bool isNeeqMarket(const std::string& m) { return textIs(m, MARKET_NEEQ); }
inline bool isHgtMarket(const std::string& m) { return textIs(m, MARKET_HGT); }
inline bool isShoMarket(const std::string& m) { return textIs(m, MARKET_SH_OPTION); }
// Markets whose volume bought today stays on the road until the next day.
inline bool isOnRoadStockMarket(const std::string& m) {
    return isShOrSzMarket(m) || isShoMarket(m) || isNeeqMarket(m);
}
// Open-end funds outside the exchanges.
inline bool isOfMarket(const std::string& m) { return m == "OF"; }

inline bool isShfeMarket(const std::string& m) { return m == MARKET_SHFE || m == EXCHANGE_SHFE; }
inline bool isDceMarket(const std::string& m) { return m == MARKET_DCE || m == EXCHANGE_DCE; }
inline bool isCzceMarket(const std::string& m) { return m == MARKET_CZCE || m == EXCHANGE_CZCE; }
inline bool isCommodityFutureMarket(const std::string& m) { return isDceMarket(m) || isCzceMarket(m) || isShfeMarket(m); }
inline bool isCffexMarket(const std::string& m) { return m == MARKET_CFFEX || m == EXCHANGE_CFFEX; }
inline bool isFutureMarket(const std::string& m) { return isCommodityFutureMarket(m) || isCffexMarket(m); }
// The other text that names the same futures exchange ("SHFE" for "SF", "SF" for "SHFE"), or
// nullptr when the market has one text only.
inline const char* otherMarketSpelling(const std::string& m) {
    static const char* const kPairs[][2] = {{MARKET_SHFE, EXCHANGE_SHFE},
                                            {MARKET_DCE, EXCHANGE_DCE},
                                            {MARKET_CZCE, EXCHANGE_CZCE},
                                            {MARKET_CFFEX, EXCHANGE_CFFEX}};
    for (const auto& pair : kPairs) {
        if (m == pair[0]) return pair[1];
        if (m == pair[1]) return pair[0];
    }
    return nullptr;
}
// Whether two market texts name one exchange: equal texts, or a futures exchange's short code
// and its name ("SF" and "SHFE"). Every comparison of two market texts goes through this.
inline bool isSameMarket(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const char* other = otherMarketSpelling(a);
    return other && b == other;
}

// The futures exchanges by their own names only ("CFFEX", "SHFE", "DCE", "CZCE").
inline bool isCommodityExchangeName(const std::string& m) {
    return m == EXCHANGE_SHFE || m == EXCHANGE_DCE || m == EXCHANGE_CZCE;
}
inline bool isFutureExchangeName(const std::string& m) { return m == EXCHANGE_CFFEX || isCommodityExchangeName(m); }
// The exchanges that may charge a product's margin on its bigger side only, by their own names
// ("SF" and "IF" do not take that rule).
inline bool isBigSideMarginExchange(const std::string& m) { return m == EXCHANGE_SHFE || m == EXCHANGE_CFFEX; }

// The service's market code of an exchange name; foreign futures exchanges map to "WP".
inline std::string exchangeToMarket(const std::string& exchange) {
    if (exchange == EXCHANGE_SHFE) return MARKET_SHFE;
    if (exchange == EXCHANGE_DCE) return MARKET_DCE;
    if (exchange == EXCHANGE_CZCE) return MARKET_CZCE;
    if (exchange == EXCHANGE_CFFEX) return MARKET_CFFEX;
    static const char* const kForeign[] = {"NYBOT", "CBOT", "CME", "SGX", "NYMEX",
                                           "IPE",   "MYX",  "TOCOM", "LME", "HKIF"};
    for (const char* f : kForeign)
        if (exchange == f) return MARKET_FOREIGN_FUTURE;
    return exchange;
}

// --- security codes ---
// A spread instrument: two legs joined by "&"; its price is a difference and may be below zero.
inline bool isSpreadInstrumentCode(const std::string& c) { return c.find('&') != std::string::npos; }

// --- code-only tests: repos ---
inline bool isShReverseRepoCode(const std::string& c) { return codeBegins(c, "204"); }
inline bool isSzReverseRepoCode(const std::string& c) { return codeBegins(c, "131") && !textIs(c, "131990"); }
inline bool isCodePrefix201(const std::string& c) { return codeBegins(c, "201"); }
inline bool isCodePrefix202(const std::string& c) { return codeBegins(c, "202"); }
inline bool isCodePrefix203(const std::string& c) { return codeBegins(c, "203"); }
inline bool isCodePrefix201To204(const std::string& c) {
    return isShReverseRepoCode(c) || isCodePrefix203(c) || isCodePrefix202(c) || isCodePrefix201(c);
}
inline bool isGovernmentLoanRepurchaseCode(const std::string& c) {
    return isCodePrefix201To204(c) || isSzReverseRepoCode(c);
}

// --- code-only tests: shares and funds ---
inline bool isCodePrefix00Or30(const std::string& c) { return codeBegins(c, "00") || codeBegins(c, "30"); }
inline bool isCodePrefix50(const std::string& c) { return codeBegins(c, "50"); }
inline bool isCodePrefix159(const std::string& c) { return codeBegins(c, "159"); }
inline bool isShEtfCode(const std::string& c) {
    return codeBegins(c, "510") || codeBegins(c, "511") || codeBegins(c, "512") || codeBegins(c, "513") ||
           codeBegins(c, "518");
}
inline bool isSzFundCode(const std::string& c) {
    return codeBegins(c, "15") || codeBegins(c, "16") || codeBegins(c, "18");
}

// --- code-only tests: index futures ---
// A stock-index future by its first two letters; the market-wide circuit breaker halts them.
inline bool isIndexFutureCode(const std::string& c) {
    return codeBegins(c, "IF") || codeBegins(c, "IC") || codeBegins(c, "IH");
}

// --- code-only tests: other bonds ---
inline bool isCodePrefix133(const std::string& c) { return codeBegins(c, "133"); }
inline bool isCodePrefix102Or134(const std::string& c) { return codeBegins(c, "102") || codeBegins(c, "134"); }
inline bool isExtraBondCode(const std::string& c) {
    return codeBegins(c, "09") || codeBeginsThenIn(c, "10", '3', '8') || isCodePrefix133(c) ||
           isCodePrefix102Or134(c);
}

// --- code-only tests: Shanghai bond prefixes ---
inline bool isCodePrefix010Or019(const std::string& c) { return codeBegins(c, "010") || codeBegins(c, "019"); }
inline bool isCodePrefix020(const std::string& c) { return codeBegins(c, "020"); }
inline bool isCodePrefix140Or130(const std::string& c) { return codeBegins(c, "140") || codeBegins(c, "130"); }
inline bool isCodePrefix100Group(const std::string& c) {
    return codeBegins(c, "100") || codeBegins(c, "110") || codeBegins(c, "112") || codeBegins(c, "113");
}
inline bool isCodePrefix122Group(const std::string& c) {
    return codeBegins(c, "122") || codeBegins(c, "123") || codeBegins(c, "124") || codeBegins(c, "127") ||
           codeBegins(c, "136");
}
inline bool isCodePrefix120Or129(const std::string& c) { return codeBegins(c, "120") || codeBegins(c, "129"); }
inline bool isCodePrefix121(const std::string& c) { return codeBegins(c, "121"); }
inline bool isCodePrefix126(const std::string& c) { return codeBegins(c, "126"); }
inline bool isCodePrefix018(const std::string& c) { return codeBegins(c, "018"); }
inline bool isCodePrefix128(const std::string& c) { return codeBegins(c, "128"); }
inline bool isCodePrefix128Or132(const std::string& c) { return codeBegins(c, "128") || codeBegins(c, "132"); }
inline bool isCodePrefix1355To1359(const std::string& c) { return codeBeginsThenIn(c, "135", '5', '9'); }
inline bool isCodePrefix1350To1354(const std::string& c) { return codeBeginsThenIn(c, "135", '0', '4'); }
inline bool isShBondCode(const std::string& c) {
    return isCodePrefix010Or019(c) || isCodePrefix020(c) || isCodePrefix140Or130(c) || isCodePrefix100Group(c) ||
           isCodePrefix122Group(c) || isCodePrefix120Or129(c) || isCodePrefix121(c) || isCodePrefix126(c) ||
           isCodePrefix018(c) || isCodePrefix128(c) || isCodePrefix128Or132(c) || isCodePrefix1355To1359(c) ||
           isCodePrefix1350To1354(c);
}

// --- code-only tests: Shenzhen bond prefixes ---
inline bool isCodePrefix100To107(const std::string& c) { return codeBeginsThenIn(c, "10", '0', '7'); }
inline bool isCodePrefix108(const std::string& c) { return codeBegins(c, "108"); }
inline bool isCodePrefix109(const std::string& c) { return codeBegins(c, "109"); }
inline bool isCodePrefix111(const std::string& c) { return codeBegins(c, "111"); }
inline bool isCodePrefix12Digit(const std::string& c) { return codeBeginsThenIn(c, "12", '0', '9'); }
inline bool isCodePrefix112Or12Digit(const std::string& c) { return codeBegins(c, "112") || isCodePrefix12Digit(c); }
inline bool isCodePrefix115(const std::string& c) { return codeBegins(c, "115"); }
inline bool isCodePrefix118(const std::string& c) { return codeBegins(c, "118"); }
inline bool isCodePrefix119(const std::string& c) { return codeBegins(c, "119"); }
inline bool isSzBondCode(const std::string& c) {
    return isCodePrefix100To107(c) || isCodePrefix108(c) || isCodePrefix112Or12Digit(c) || isCodePrefix12Digit(c) ||
           isCodePrefix111(c) || isCodePrefix115(c) || isCodePrefix118(c) || isCodePrefix119(c) ||
           isCodePrefix109(c);
}

// --- market-bound tests: shares ---
inline bool isShCode60(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "60"); }
inline bool isSzCode00Or30(const std::string& m, const std::string& c) {
    return isSzMarket(m) && isCodePrefix00Or30(c);
}
inline bool isShCode60OrSzCode00Or30(const std::string& m, const std::string& c) {
    return isShCode60(m, c) || isSzCode00Or30(m, c);
}
inline bool isShCode90(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "90"); }
inline bool isSzCode20(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "20"); }
inline bool isShCode90OrSzCode20(const std::string& m, const std::string& c) {
    return isShCode90(m, c) || isSzCode20(m, c);
}
// The share test of the whole system: A and B shares of both markets.
inline bool isStockCode(const std::string& m, const std::string& c) {
    return isShCode60(m, c) || isSzCode00Or30(m, c) || isShCode90(m, c) || isSzCode20(m, c);
}
inline bool isShCode58(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "58"); }
inline bool isSzCode03(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "03"); }
inline bool isShCode58OrSzCode03(const std::string& m, const std::string& c) {
    return isShCode58(m, c) || isSzCode03(m, c);
}

// --- market-bound tests: funds ---
inline bool isListedFundCode(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return isCodePrefix50(c);
    if (isSzMarket(m)) return isSzFundCode(c);
    return false;
}
inline bool isShEtfMarketCode(const std::string& m, const std::string& c) { return isShMarket(m) && isShEtfCode(c); }
inline bool isSzEtfMarketCode(const std::string& m, const std::string& c) {
    return isSzMarket(m) && isCodePrefix159(c);
}
inline bool isEtfCode(const std::string& m, const std::string& c) {
    return isShEtfMarketCode(m, c) || isSzEtfMarketCode(m, c);
}
inline bool isShCode511(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "511"); }
inline bool isShSzCode5198Or1590(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return codeBegins(c, "5198");
    if (isSzMarket(m)) return codeBegins(c, "1590");
    return false;
}
inline bool isShCode5118Group(const std::string& m, const std::string& c) {
    return isShMarket(m) &&
           (codeBegins(c, "5118") || codeBegins(c, "5119") || codeBegins(c, "5195") || codeBegins(c, "5199"));
}
inline bool isShSzCode5118Or1590Group(const std::string& m, const std::string& c) {
    return isShSzCode5198Or1590(m, c) || isShCode5118Group(m, c);
}
inline bool isShSzCode518Or159934(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return codeBegins(c, "518") && c.size() >= 6 && c[5] == '0';
    if (isSzMarket(m)) return textIs(c, "159934");
    return false;
}
inline bool isShCode513030Group(const std::string& m, const std::string& c) {
    return isShMarket(m) && (textIs(c, "513030") || textIs(c, "513500") || textIs(c, "513100") || textIs(c, "510900"));
}
inline bool isSzCode159920(const std::string& m, const std::string& c) { return isSzMarket(m) && textIs(c, "159920"); }
inline bool isCode513030GroupOr159920(const std::string& m, const std::string& c) {
    return isShCode513030Group(m, c) || isSzCode159920(m, c);
}
inline bool isSzCode160125Group(const std::string& m, const std::string& c) {
    static const char* const kCodes[] = {"160125", "160416", "160717", "160719", "161116", "161210", "161714",
                                         "161815", "162411", "164701", "164815", "165510", "165513"};
    if (!isSzMarket(m) || c.size() != 6) return false;
    for (const char* code : kCodes)
        if (std::memcmp(c.data(), code, 6) == 0) return true;
    return false;
}
// The Shanghai list of this pair is empty.
inline bool isShSzCode160125Group(const std::string& m, const std::string& c) { return isSzCode160125Group(m, c); }
inline bool isSzCode16(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "16"); }
inline bool isShCode502(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "502"); }
inline bool isSzCode150Or151(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (codeBegins(c, "150") || codeBegins(c, "151"));
}
inline bool isShCode502OrSzCode150Or151(const std::string& m, const std::string& c) {
    return isShCode502(m, c) || isSzCode150Or151(m, c);
}

// --- market-bound tests: repos and bonds ---
inline bool isReverseRepoCode(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return isShReverseRepoCode(c);
    if (isSzMarket(m)) return isSzReverseRepoCode(c);
    return false;
}
inline bool isShStandardBondCode(const std::string& m, const std::string& c) {
    return isShMarket(m) && (textIs(c, "888880") || textIs(c, "SHRQ88"));
}
inline bool isSzStandardBondCode(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (textIs(c, "131990") || textIs(c, "SZRQ88"));
}
inline bool isStandardBondCode(const std::string& m, const std::string& c) {
    return isShStandardBondCode(m, c) || isSzStandardBondCode(m, c);
}
inline bool isBondCode(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return isShBondCode(c);
    if (isSzMarket(m)) return isSzBondCode(c);
    return false;
}
// Codes that may be sold on the day they are bought: bonds, the T+0 fund groups, Shanghai "511"
// and "58", Shenzhen "03".
inline bool isSameDaySellableCode(const std::string& m, const std::string& c) {
    return isBondCode(m, c) || isShSzCode518Or159934(m, c) || isShCode511(m, c) || isShCode58OrSzCode03(m, c) ||
           isCode513030GroupOr159920(m, c) || isShSzCode160125Group(m, c) || isShCode5118Group(m, c);
}
inline bool isShExtraBondCode(const std::string& m, const std::string& c) { return isShMarket(m) && isExtraBondCode(c); }
inline bool isShCode010Or019Or020(const std::string& m, const std::string& c) {
    return isShMarket(m) && (isCodePrefix010Or019(c) || isCodePrefix020(c));
}
inline bool isSzCode100To108(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (isCodePrefix100To107(c) || isCodePrefix108(c));
}
inline bool isShCode140Or130(const std::string& m, const std::string& c) {
    return isShMarket(m) && isCodePrefix140Or130(c);
}
inline bool isSzCode109(const std::string& m, const std::string& c) { return isSzMarket(m) && isCodePrefix109(c); }

// --- market-bound tests: subscription and allotment codes ---
inline bool isShCode780Or730(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "780") || codeBegins(c, "730"));
}
inline bool isShCode730Or732Or780(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "730") || codeBegins(c, "732") || codeBegins(c, "780"));
}
inline bool isShCode733Or783(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "733") || codeBegins(c, "783"));
}
inline bool isShCode735(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "735"); }
inline bool isShCode730Group(const std::string& m, const std::string& c) {
    return isShCode730Or732Or780(m, c) || isShCode733Or783(m, c) || isShCode735(m, c);
}
inline bool isShCode700Or760Or742(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "700") || codeBegins(c, "760") || codeBegins(c, "742"));
}
inline bool isShCode704Or764Or753(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "704") || codeBegins(c, "764") || codeBegins(c, "753"));
}

// --- combined kinds ---
// A Shanghai or Shenzhen code of any known security kind.
inline bool isCodeOfKnownSecurityKind(const std::string& m, const std::string& c) {
    if (!isShOrSzMarket(m)) return false;
    return isStockCode(m, c) || isListedFundCode(m, c) || isEtfCode(m, c) || isShCode58OrSzCode03(m, c) ||
           isShCode780Or730(m, c) || isGovernmentLoanRepurchaseCode(c) || isBondCode(m, c) || isShCode511(m, c) ||
           isShSzCode518Or159934(m, c) || isShSzCode5118Or1590Group(m, c) || isShCode010Or019Or020(m, c) ||
           isSzCode100To108(m, c) || isShCode140Or130(m, c) || isSzCode109(m, c) || isShCode730Group(m, c) ||
           isShExtraBondCode(m, c) || isCode513030GroupOr159920(m, c) || isShSzCode160125Group(m, c) ||
           isShCode700Or760Or742(m, c) || isShCode704Or764Or753(m, c);
}
// Bonds and the funds that positions treat like them.
inline bool isBondOrSpecialFundCode(const std::string& m, const std::string& c) {
    return isBondCode(m, c) || isShSzCode518Or159934(m, c) || isShCode511(m, c) || isShCode58(m, c) ||
           isSzCode03(m, c) || isCode513030GroupOr159920(m, c) || isShSzCode160125Group(m, c) ||
           isShCode5118Group(m, c);
}

// --- names ---
inline bool isNamePrefixN(const std::string& name) { return !name.empty() && name[0] == 'N'; }

}  // namespace zavodurez
