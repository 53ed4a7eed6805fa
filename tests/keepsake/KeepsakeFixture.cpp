#include "KeepsakeFixture.h"

namespace keepsake_test {
IMPLEMENT_LOG4CXX_OBJECT(ErrorLogCapture)
}
