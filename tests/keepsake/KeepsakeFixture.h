#pragma once
// Test kit of the persistence layer: a scratch directory, a capture of the "RIRezOver" error
// lines, and a fixture with a service on a database file in the scratch directory that can be
// reopened to check what survived.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <log4cxx/logger.h>

#include "keepsake/PersistService.h"
#include "support/LogLineCapture.h"
#include "toolbox/LogCenter.h"

namespace keepsake_test {

namespace helpers = log4cxx::helpers;  // the log4cxx object macros name it unqualified

// A fresh directory, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (boost::filesystem::temp_directory_path() / "keepsake-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        m_path = buf.data();
    }
    ~ScratchDir() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Collects the error-level lines written to "RIRezOver".
typedef testsupport::LogLineCapture ErrorLogCapture;

// Attaches an ErrorLogCapture to "RIRezOver" for its lifetime.
class ScopedErrorLog {
public:
    ScopedErrorLog() : m_capture(std::make_shared<ErrorLogCapture>(utils::LOG_LEVEL_ERROR)) {
        utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR);  // default set-up first
        log4cxx::Logger::getLogger(utils::LOGGER_STD)->addAppender(m_capture);
    }
    ~ScopedErrorLog() { log4cxx::Logger::getLogger(utils::LOGGER_STD)->removeAppender(m_capture); }
    const ErrorLogCapture& operator*() const { return *m_capture; }
    const ErrorLogCapture* operator->() const { return m_capture.get(); }

private:
    std::shared_ptr<ErrorLogCapture> m_capture;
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

    ScratchDir m_dir;
    std::unique_ptr<persist::CPersistService> m_service;
};

}  // namespace keepsake_test
