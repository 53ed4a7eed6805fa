#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/TempInstall.h"
#include "toolbox/XMLConfig.h"

namespace {

using utils::XMLConfig;

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class XMLConfigTest : public ::testing::Test {
protected:
    testsupport::TempInstall dir;
    std::string path = dir.userdata() + "/addr.xml";
};

TEST_F(XMLConfigTest, SetCreatesFileAndElement) {
    ASSERT_TRUE(XMLConfig::setConfig(path, {{"binded", "false"}}));
    std::map<std::string, std::string> v;
    ASSERT_TRUE(XMLConfig::getConfig(path, {"binded", "real_port"}, v));
    EXPECT_EQ((std::map<std::string, std::string>{{"binded", "false"}}), v);
}

TEST_F(XMLConfigTest, SetKeepsOtherAttributesAndElements) {
    dir.write("userdata/addr.xml",
              "<?xml version=\"1.0\"?><Root><Other keep=\"1\"/><Global real_port=\"9\" note=\"x\"/></Root>");
    ASSERT_TRUE(XMLConfig::setConfig(path, {{"binded", "true"}, {"real_port", "17620"}}));
    std::map<std::string, std::string> v;
    ASSERT_TRUE(XMLConfig::getConfig(path, {"binded", "real_port", "note"}, v));
    EXPECT_EQ("true", v["binded"]);
    EXPECT_EQ("17620", v["real_port"]);
    EXPECT_EQ("x", v["note"]);
    EXPECT_NE(std::string::npos, slurp(path).find("<Other keep=\"1\""));
}

TEST_F(XMLConfigTest, GetFailsWithoutFileOrElement) {
    std::map<std::string, std::string> v{{"binded", "old"}};
    EXPECT_FALSE(XMLConfig::getConfig(path, {"binded"}, v));
    dir.write("userdata/addr.xml", "<Root><NotGlobal binded=\"true\"/></Root>");
    EXPECT_FALSE(XMLConfig::getConfig(path, {"binded"}, v));
    EXPECT_EQ("old", v["binded"]);
}

TEST_F(XMLConfigTest, RootNamedGlobalIsRead) {
    dir.write("userdata/addr.xml", "<Global binded=\"true\" real_port=\"5\"/>");
    std::map<std::string, std::string> v;
    ASSERT_TRUE(XMLConfig::getConfig(path, {"binded", "real_port"}, v));
    EXPECT_EQ("5", v["real_port"]);
}

TEST_F(XMLConfigTest, BrokenFileIsReplacedOnWrite) {
    dir.write("userdata/addr.xml", "<Root><Global binded=");
    ASSERT_TRUE(XMLConfig::setConfig(path, {{"binded", "false"}}));
    std::map<std::string, std::string> v;
    ASSERT_TRUE(XMLConfig::getConfig(path, {"binded"}, v));
    EXPECT_EQ("false", v["binded"]);
}

TEST_F(XMLConfigTest, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(XMLConfig::setConfig(dir.userdata() + "/none/addr.xml", {{"binded", "false"}}));
}

}  // namespace

namespace {

// Links planted where the writer writes: at the old predictable temporary name, and at the
// file itself. Neither is followed; the file gets its own mode whatever the umask.
TEST_F(XMLConfigTest, LinksArePlacedOverNeverWrittenThrough) {
    const std::string victim = dir.root.string() + "/victim";
    std::ofstream(victim) << "keep me";
    const std::string oldTmp = path + ".tmp" + std::to_string(getpid());
    boost::filesystem::create_symlink(victim, oldTmp);
    const mode_t before = umask(0);
    EXPECT_TRUE(XMLConfig::setConfig(path, {{"binded", "true"}}));
    umask(before);
    EXPECT_EQ("keep me", slurp(victim));
    struct stat st;
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0644u, st.st_mode & 0777u);

    boost::filesystem::remove(path);
    boost::filesystem::create_symlink(victim, path);
    EXPECT_TRUE(XMLConfig::setConfig(path, {{"binded", "false"}}));
    EXPECT_EQ("keep me", slurp(victim));
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    std::map<std::string, std::string> v;
    EXPECT_TRUE(XMLConfig::getConfig(path, {"binded"}, v));
    EXPECT_EQ("false", v["binded"]);
    // No temporary file of ours is left behind.
    for (boost::filesystem::directory_iterator it(dir.userdata()), end; it != end; ++it)
        EXPECT_EQ(std::string::npos, it->path().filename().string().find(".tmp-")) << it->path();
}

}  // namespace

namespace {

// Only a regular file reached without a link is read: a FIFO planted at the name does not
// hang the reader, a link is not followed; a write replaces either with a regular file.
TEST_F(XMLConfigTest, OnlyARegularFileIsRead) {
    const std::string elsewhere = dir.write("config/elsewhere.xml", "<Config><Global binded=\"true\"/></Config>");
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); }},
        {"link", [&] { boost::filesystem::create_symlink(elsewhere, path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boost::filesystem::remove(path);
        c.plant();
        std::map<std::string, std::string> v;
        EXPECT_FALSE(XMLConfig::getConfig(path, {"binded"}, v));
        EXPECT_TRUE(v.empty());
        ASSERT_TRUE(XMLConfig::setConfig(path, {{"binded", "false"}}));
        struct stat st;
        ASSERT_EQ(0, lstat(path.c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        ASSERT_TRUE(XMLConfig::getConfig(path, {"binded"}, v));
        EXPECT_EQ("false", v["binded"]);
    }
    EXPECT_NE(std::string::npos, slurp(elsewhere).find("binded=\"true\""));
}

}  // namespace
