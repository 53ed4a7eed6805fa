#pragma once
// Numbers no market produces, set into any number field of a record, and the look at a store's
// figures that tells whether one of them got through: a funds, holding or statistics figure
// that is not finite, beyond the amount bound, or a negative count.
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/StructDes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {
namespace testkit {

struct BrokenNumber {
    const char* name;
    double value;
};
const BrokenNumber kBrokenNumbers[] = {{"NaN", std::numeric_limits<double>::quiet_NaN()},
                                       {"inf", std::numeric_limits<double>::infinity()},
                                       {"-1e300", -1e300},
                                       {"1e300", 1e300},
                                       {"INT_MAX", INT_MAX},
                                       {"INT_MIN", INT_MIN},
                                       {"-1", -1.0}};

// Sets the field when its kind holds the value; false when it cannot (a NaN in an int field).
inline bool setNumber(IData& record, const FieldDes& f, double v) {
    if (f.m_nType == EXT_DATA_DOUBLE) return record.setData(f.m_nId, v);
    if (f.m_nType != EXT_DATA_INT || !std::isfinite(v) || v < INT_MIN || v > INT_MAX) return false;
    return record.setData(f.m_nId, static_cast<int>(v));
}

// Counts, not codes (m_ePositionType is a code).
inline bool isCountName(const std::string& name) {
    return name.compare(0, 3, "m_n") == 0 &&
           (name.find("Volume") != std::string::npos || name.find("Position") != std::string::npos);
}

// The first broken figure of the store as "Class::field = value", or "". Unset is not broken.
inline std::string brokenFigure(const CAccountDataPtr& store) {
    for (int type : {CAccountDetail::TYPE_ID, CPositionDetail::TYPE_ID, CPositionStatics::TYPE_ID}) {
        for (const IDataPtr& record : store->getVector(type)) {
            for (const FieldDes* f : record->getStructDes().m_ordered) {
                std::string value;
                if (f->m_nType == EXT_DATA_DOUBLE) {
                    const double v = record->getDouble(f->m_nId);
                    if (v != INVALID_DOUBLE && !(std::isfinite(v) && std::fabs(v) <= MAX_RECORD_AMOUNT))
                        value = std::to_string(v);
                } else if (f->m_nType == EXT_DATA_INT && isCountName(f->name())) {
                    const int v = record->getInt(f->m_nId);
                    if (v < 0) value = std::to_string(v);
                }
                if (!value.empty()) return record->getStructDes().m_strName + "::" + f->name() + " = " + value;
            }
        }
    }
    return "";
}

}  // namespace testkit
}  // namespace zavodurez
