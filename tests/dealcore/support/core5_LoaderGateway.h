#pragma once
// Former name of a kit header, kept while tests written against it are merged; new tests
// include the kit header named below.
#include "kit/ScriptedLoaderGateway.h"

namespace zavodurez {
namespace testkit {
typedef ScriptedLoaderGateway Core5LoaderGateway;
}  // namespace testkit
}  // namespace zavodurez
