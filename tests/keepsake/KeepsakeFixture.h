#pragma once
// Test kit of the persistence layer: a scratch directory, a capture of the "RIRezOver" error
// lines, and a fixture with a service on a database file in the scratch directory that can be
// reopened to check what survived.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "keepsake/PersistService.h"
#include "support/LogLineCapture.h"
#include "support/ScratchDir.h"
#include "toolbox/LogCenter.h"

namespace keepsake_test {

using testsupport::ScratchDir;

// Captures the error-level lines written to "RIRezOver" for its lifetime.
class ScopedErrorLog : public testsupport::ScopedLogCapture {
public:
    ScopedErrorLog() : ScopedLogCapture(utils::LOG_LEVEL_ERROR) {}
};

inline bson::BSONObj docOf(const std::string& name, int value) {
    bson::BSONObjBuilder b;
    b.append(name, value);
    return b.obj();
}

const char* const kTradeTable = "ZwTradeData";

// A service on <scratch>/store.db; reopen() shuts it down and opens a new service on the file.
class KeepsakeFileTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { m_service.reset(); }

    void open() {
        m_service.reset(new persist::CPersistService);
        utils::YVError e = m_service->init(dbPath());
        ASSERT_TRUE(e.isSuccess()) << e.toString();
    }
    void reopen() {
        m_service->shutdown();
        open();
    }
    std::string dbPath() const { return m_dir.file("store.db"); }
    persist::CPersistService& service() { return *m_service; }

    ScratchDir m_dir{"keepsake"};
    std::unique_ptr<persist::CPersistService> m_service;
};

}  // namespace keepsake_test
