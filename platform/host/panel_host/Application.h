#pragma once
// The host's Qt application. Qt 5's offscreen platform never frees the screen it makes while
// the application starts; that allocation is kept out of the leak check, nothing else is.
#include <memory>

#include <QApplication>

namespace zavodurez {
namespace host {

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);

}  // namespace host
}  // namespace zavodurez
