#pragma once
// Which of two broker answers of one order describes the later state, from their status
// texts (first character; empty = none) and traded quantities. Pure; any thread.
#include <cmath>
#include <string>

namespace zavodurez {

inline bool isFinalAnswerStatus(char s) { return s == '5' || s == '6' || s == '8' || s == '9'; }

inline bool isNewerAnswer(const std::string& statusA, double quantityA, const std::string& statusB,
                          double quantityB) {
    if (!statusB.empty() && isFinalAnswerStatus(statusB[0])) return false;
    if (!statusA.empty() && isFinalAnswerStatus(statusA[0])) return true;
    if (statusB.empty()) return !statusA.empty();
    if (statusA.empty()) return false;
    if (quantityB > quantityA) return false;
    if (quantityA - quantityB > 1e-5) return true;
    const char a = statusA[0], b = statusB[0];
    if (a == b) return false;
    if (b == '3' || b == '4') return false;
    if (a == '3' || a == '4') return true;
    return a > b;
}

}  // namespace zavodurez
