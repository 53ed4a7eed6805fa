#pragma once
// Security-code predicates over (market, code): repos, standard bonds, bonds and shares of the
// Shanghai and Shenzhen markets. Pure inline functions, no state, callable from any thread.
// Market words and code prefixes compare exactly and case-sensitively; a code shorter than a
// prefix never begins with it.
#include <cstring>
#include <string>

namespace zavodurez {

inline bool codeBegins(const std::string& code, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return code.size() >= n && code.compare(0, n, prefix) == 0;
}
// The code begins with `prefix` and the next character lies in [lo, hi].
inline bool codeBeginsThenIn(const std::string& code, const char* prefix, char lo, char hi) {
    const size_t n = std::strlen(prefix);
    return codeBegins(code, prefix) && code.size() > n && code[n] >= lo && code[n] <= hi;
}

inline bool isShMarket(const std::string& m) { return m == "SH"; }
inline bool isSzMarket(const std::string& m) { return m == "SZ"; }
inline bool isShOrSzMarket(const std::string& m) { return m == "SZ" || m == "SH"; }

// --- code-only tests ---
inline bool isShReverseRepoCode(const std::string& c) { return codeBegins(c, "204"); }
inline bool isSzReverseRepoCode(const std::string& c) { return codeBegins(c, "131") && c != "131990"; }
inline bool isCodePrefix201(const std::string& c) { return codeBegins(c, "201"); }
inline bool isCodePrefix202(const std::string& c) { return codeBegins(c, "202"); }
inline bool isCodePrefix203(const std::string& c) { return codeBegins(c, "203"); }
inline bool isCodePrefix201To204(const std::string& c) {
    return isShReverseRepoCode(c) || isCodePrefix203(c) || isCodePrefix202(c) || isCodePrefix201(c);
}
inline bool isCodePrefix00Or30(const std::string& c) { return codeBegins(c, "00") || codeBegins(c, "30"); }

// Shanghai bond prefixes.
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

// Shenzhen bond prefixes.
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

// --- market-bound tests ---
inline bool isShCode60(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "60"); }
inline bool isSzCode00Or30(const std::string& m, const std::string& c) {
    return isSzMarket(m) && isCodePrefix00Or30(c);
}
inline bool isShCode90(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "90"); }
inline bool isSzCode20(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "20"); }
inline bool isStockCode(const std::string& m, const std::string& c) {
    return isShCode60(m, c) || isSzCode00Or30(m, c) || isShCode90(m, c) || isSzCode20(m, c);
}
inline bool isShCode730Or732Or780(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "730") || codeBegins(c, "732") || codeBegins(c, "780"));
}

inline bool isReverseRepoCode(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return isShReverseRepoCode(c);
    if (isSzMarket(m)) return isSzReverseRepoCode(c);
    return false;
}
inline bool isShStandardBondCode(const std::string& m, const std::string& c) {
    return isShMarket(m) && (c == "888880" || c == "SHRQ88");
}
inline bool isSzStandardBondCode(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (c == "131990" || c == "SZRQ88");
}
inline bool isStandardBondCode(const std::string& m, const std::string& c) {
    return isShStandardBondCode(m, c) || isSzStandardBondCode(m, c);
}
inline bool isBondCode(const std::string& m, const std::string& c) {
    if (isShMarket(m)) return isShBondCode(c);
    if (isSzMarket(m)) return isSzBondCode(c);
    return false;
}

// --- security kinds: funds, ETFs, repurchases and the special code groups ---
inline bool isCodePrefix50(const std::string& c) { return codeBegins(c, "50"); }
inline bool isCodePrefix159(const std::string& c) { return codeBegins(c, "159"); }
inline bool isShEtfCode(const std::string& c) {
    return codeBegins(c, "510") || codeBegins(c, "511") || codeBegins(c, "512") || codeBegins(c, "513") ||
           codeBegins(c, "518");
}
inline bool isSzFundCode(const std::string& c) {
    return codeBegins(c, "15") || codeBegins(c, "16") || codeBegins(c, "18");
}
inline bool isCodePrefix133(const std::string& c) { return codeBegins(c, "133"); }
inline bool isCodePrefix102Or134(const std::string& c) { return codeBegins(c, "102") || codeBegins(c, "134"); }
inline bool isExtraBondCode(const std::string& c) {
    return codeBegins(c, "09") || codeBeginsThenIn(c, "10", '3', '8') || isCodePrefix133(c) || isCodePrefix102Or134(c);
}
inline bool isGovernmentLoanRepurchaseCode(const std::string& c) {
    return isCodePrefix201To204(c) || isSzReverseRepoCode(c);
}
inline bool isCodePrefix130Or140(const std::string& c) { return isCodePrefix140Or130(c); }
inline bool isCodePrefix112Or12x(const std::string& c) { return isCodePrefix112Or12Digit(c); }
inline bool isCodePrefix12x(const std::string& c) { return isCodePrefix12Digit(c); }

inline bool isShCode58OrSzCode03(const std::string& m, const std::string& c) {
    return (isShMarket(m) && codeBegins(c, "58")) || (isSzMarket(m) && codeBegins(c, "03"));
}
inline bool isListedFundCode(const std::string& m, const std::string& c) {
    return (isShMarket(m) && isCodePrefix50(c)) || (isSzMarket(m) && isSzFundCode(c));
}
inline bool isEtfCode(const std::string& m, const std::string& c) {
    return (isShMarket(m) && isShEtfCode(c)) || (isSzMarket(m) && isCodePrefix159(c));
}
inline bool isShCode511(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "511"); }
inline bool isShSzCode5198Or1590(const std::string& m, const std::string& c) {
    return (isShMarket(m) && codeBegins(c, "5198")) || (isSzMarket(m) && codeBegins(c, "1590"));
}
inline bool isShCode5118Group(const std::string& m, const std::string& c) {
    return isShMarket(m) &&
           (codeBegins(c, "5118") || codeBegins(c, "5119") || codeBegins(c, "5195") || codeBegins(c, "5199"));
}
inline bool isShSzCode5118Or1590Group(const std::string& m, const std::string& c) {
    return isShSzCode5198Or1590(m, c) || isShCode5118Group(m, c);
}
inline bool isShSzCode518Or159934(const std::string& m, const std::string& c) {
    return (isShMarket(m) && codeBegins(c, "518") && c.size() >= 6 && c[5] == '0') ||
           (isSzMarket(m) && c == "159934");
}
inline bool isCode513030GroupOr159920(const std::string& m, const std::string& c) {
    return (isShMarket(m) && (c == "513030" || c == "513500" || c == "513100" || c == "510900")) ||
           (isSzMarket(m) && c == "159920");
}
inline bool isShSzCode160125Group(const std::string& m, const std::string& c) {
    static const char* const codes[] = {"160125", "160416", "160717", "160719", "161116", "161210", "161714",
                                        "161815", "162411", "164701", "164815", "165510", "165513"};
    if (!isSzMarket(m)) return false;
    for (const char* code : codes)
        if (c == code) return true;
    return false;
}
inline bool isSzCode16(const std::string& m, const std::string& c) { return isSzMarket(m) && codeBegins(c, "16"); }
inline bool isShCode502(const std::string& m, const std::string& c) { return isShMarket(m) && codeBegins(c, "502"); }
inline bool isSzCode150Or151(const std::string& m, const std::string& c) {
    return isSzMarket(m) && (codeBegins(c, "150") || codeBegins(c, "151"));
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
inline bool isShCode780Or730(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "780") || codeBegins(c, "730"));
}
inline bool isShCode730Group(const std::string& m, const std::string& c) {
    return isShCode730Or732Or780(m, c) ||
           (isShMarket(m) && (codeBegins(c, "733") || codeBegins(c, "783") || codeBegins(c, "735")));
}
inline bool isShCode700Or760Or742(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "700") || codeBegins(c, "760") || codeBegins(c, "742"));
}
inline bool isShCode704Or764Or753(const std::string& m, const std::string& c) {
    return isShMarket(m) && (codeBegins(c, "704") || codeBegins(c, "764") || codeBegins(c, "753"));
}
// Whether a Shanghai or Shenzhen code belongs to any known security kind.
inline bool isCodeOfKnownSecurityKind(const std::string& m, const std::string& c) {
    if (!isShOrSzMarket(m)) return false;
    return isStockCode(m, c) || isListedFundCode(m, c) || isEtfCode(m, c) || isShCode58OrSzCode03(m, c) ||
           isShCode780Or730(m, c) || isGovernmentLoanRepurchaseCode(c) || isBondCode(m, c) || isShCode511(m, c) ||
           isShSzCode518Or159934(m, c) || isShSzCode5118Or1590Group(m, c) || isShCode010Or019Or020(m, c) ||
           isSzCode100To108(m, c) || isShCode140Or130(m, c) || isSzCode109(m, c) || isShCode730Group(m, c) ||
           isShExtraBondCode(m, c) || isCode513030GroupOr159920(m, c) || isShSzCode160125Group(m, c) ||
           isShCode700Or760Or742(m, c) || isShCode704Or764Or753(m, c);
}

}  // namespace zavodurez
