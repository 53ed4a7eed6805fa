#pragma once
// Test kit of the record library: a capture of the "RIRezOver" lines at warn level and above,
// and a generic filler that gives every field of a record a distinct non-default value.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include "recstore/IData.h"
#include "recstore/RecordField.h"
#include "recstore/TypeManager.h"
#include "support/LogLineCapture.h"
#include "toolbox/LogCenter.h"

namespace recstore_test {

namespace helpers = log4cxx::helpers;  // the log4cxx object macros name it unqualified

typedef testsupport::LogLineCapture WarnLogCapture;

// Attaches a WarnLogCapture to "RIRezOver" for its lifetime.
class ScopedWarnLog {
public:
    ScopedWarnLog();
    ~ScopedWarnLog();
    const WarnLogCapture* operator->() const { return m_capture.get(); }

private:
    std::shared_ptr<WarnLogCapture> m_capture;
};

// Sets every field of `rec` through setData to a value that differs from its default and
// from the other fields (seeded by `seed`); nested records are filled down to `depth` levels
// and left null below.
void fillRecord(zavodurez::IData& rec, int seed, int depth = 2);
// A filled record of the class.
zavodurez::IDataPtr filledRecord(const zavodurez::StructDes& des, int seed, int depth = 2);
// Names of the fields whose values differ between the two records.
std::vector<std::string> differingFields(const zavodurez::IData& a, const zavodurez::IData& b);

}  // namespace recstore_test
