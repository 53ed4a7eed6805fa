#pragma once
// One QApplication (the panel host's) for every test of a panel test program, made before the
// first test and gone after the last. A program registers it once:
//   const bool kRegistered = testsupport::registerPanelApplication("name");
#include <memory>

#include <QApplication>
#include <gtest/gtest.h>

#include "host/panel_host/Application.h"

namespace testsupport {

class PanelApplicationEnvironment : public ::testing::Environment {
public:
    explicit PanelApplicationEnvironment(const char* name) : m_name(name) {}
    void SetUp() override {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(m_name), nullptr};
        m_app = zavodurez::host::makeApplication(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    const char* m_name;
    std::unique_ptr<QApplication> m_app;
};

inline bool registerPanelApplication(const char* name) {
    ::testing::AddGlobalTestEnvironment(new PanelApplicationEnvironment(name));
    return true;
}

}  // namespace testsupport
