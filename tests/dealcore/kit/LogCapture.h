#pragma once
// The core's tests capture log lines with the shared scoped capture (tests/support).
#include "support/LogLineCapture.h"

namespace zavodurez {
namespace testkit {

using testsupport::ScopedLogCapture;

}  // namespace testkit
}  // namespace zavodurez
