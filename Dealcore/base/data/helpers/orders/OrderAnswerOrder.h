#pragma once
// Which of two broker answers of one order describes the later state, from their status
// texts (first character; empty = none) and traded quantities. Pure; any thread.
#include <cmath>
#include <string>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

inline bool isFinalAnswerStatus(char s) {
    return s == ENTRUST_STATUS_CANCELED_5 || s == ENTRUST_STATUS_CANCELED_6 || s == ENTRUST_STATUS_FINAL_8 ||
           s == ENTRUST_STATUS_REJECTED;
}

inline bool isNewerAnswer(const std::string& statusA, double quantityA, const std::string& statusB,
                          double quantityB) {
    if (!statusB.empty() && isFinalAnswerStatus(statusB[0])) return false;
    if (!statusA.empty() && isFinalAnswerStatus(statusA[0])) return true;
    if (statusB.empty()) return !statusA.empty();
    if (statusA.empty()) return false;
    if (quantityB > quantityA) return false;
    if (quantityA - quantityB > PRICE_TOLERANCE) return true;
    const char a = statusA[0], b = statusB[0];
    if (a == b) return false;
    if (b == ENTRUST_STATUS_3 || b == ENTRUST_STATUS_4) return false;
    if (a == ENTRUST_STATUS_3 || a == ENTRUST_STATUS_4) return true;
    return a > b;
}

}  // namespace zavodurez
