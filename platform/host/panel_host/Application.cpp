/*
 * Builds the QApplication, with leak tracking off until it returns when AddressSanitizer is on;
 * argc and argv must outlive the result.
 */
#include "host/panel_host/Application.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zavodurez {
namespace host {

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler platformScreen;
#endif
    return std::unique_ptr<QApplication>(new QApplication(argc, argv));
}

}  // namespace host
}  // namespace zavodurez
