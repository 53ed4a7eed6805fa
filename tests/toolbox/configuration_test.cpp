/*
 * Feeds small texts to the configuration reader and checks what it keeps: sections, keys in order
 * of appearance, trimmed values, and typed reads that fall back to a default. Most cases build the
 * object straight from a text by passing true as the second argument, or call parse on it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "toolbox/Configuration.h"

namespace {

using utils::Configuration;
using Keys = std::vector<std::string>;

TEST(Configuration, EmptyConfigurationHasNoSections) {
    boost::shared_ptr<Configuration> cfg = boost::make_shared<Configuration>("", true);
    EXPECT_TRUE(cfg->parse(""));
    EXPECT_FALSE(cfg->hasSection("app"));
    EXPECT_TRUE(cfg->getProperties("app").empty());
    EXPECT_EQ(cfg->read("app", "x"), "");
    // A missing section or key is no error: the caller's default comes back, or an empty result
    // where there is none to give.
    EXPECT_EQ(cfg->readInt("app", "x", 500), 500);
    EXPECT_DOUBLE_EQ(cfg->readDouble("app", "x", 1.0), 1.0);
    EXPECT_TRUE(cfg->readVector("app", "x", ",").empty());
}

TEST(Configuration, SectionsKeysCommentsAndCrlf) {
    Configuration cfg("", true);
    EXPECT_TRUE(cfg.parse("; head comment\r\n"
                          "[setting]\r\n"
                          "  b = 1,2 ,3 \r\n"
                          "# another\r\n"
                          "a=x=y\r\n"
                          "\r\n"
                          "[ app ]\r\n"
                          "max_running_task_thread=20\r\n"
                          "empty=\r\n"));
    // Keys come in file order, not sorted, so b stays ahead of a.
    EXPECT_EQ(cfg.getProperties("setting"), (Keys{"b", "a"}));
    // Blanks around the value go, those inside it stay; readVector below trims each part as well.
    EXPECT_EQ(cfg.read("setting", "b"), "1,2 ,3");
    // Only the first equals sign separates key from value.
    EXPECT_EQ(cfg.read("setting", "a"), "x=y");
    EXPECT_TRUE(cfg.hasSection("app"));
    EXPECT_EQ(cfg.readInt("app", "max_running_task_thread", 500), 20);
    EXPECT_TRUE(cfg.hasKey("app", "empty"));
    EXPECT_EQ(cfg.read("app", "empty"), "");
    // An empty value counts as present for hasKey but is not a number, hence the default.
    EXPECT_EQ(cfg.readInt("app", "empty", 7), 7);
    EXPECT_EQ(cfg.readVector("setting", "b", ","), (Keys{"1", "2", "3"}));
    EXPECT_EQ(cfg.read("APP", "max_running_task_thread"), "");
}

TEST(Configuration, DuplicateKeyReplacesValueAndKeepsFirstPosition) {
    // The second [s] continues the first: a keeps its first place with value 3, b becomes 5 in
    // place, and c is added at the end.
    Configuration cfg("[s]\na=1\nb=2\na=3\n[t]\nz=0\n[s]\nc=4\nb=5\n", true);
    EXPECT_EQ(cfg.getProperties("s"), (Keys{"a", "b", "c"}));
    EXPECT_EQ(cfg.read("s", "a"), "3");
    EXPECT_EQ(cfg.read("s", "b"), "5");
}

TEST(Configuration, BadLinesAreReportedAndSkipped) {
    Configuration cfg;
    // The result is false for the text as a whole, yet the good lines count: top=1 lands under the
    // empty section name, and k=v is read though no newline ends it.
    EXPECT_FALSE(cfg.parse("top=1\n[s\n[s]\nnot a pair\n=novalue\nk=v"));
    EXPECT_EQ(cfg.read("", "top"), "1");
    EXPECT_EQ(cfg.getProperties("s"), (Keys{"k"}));
    EXPECT_EQ(cfg.read("s", "k"), "v");
}

TEST(Configuration, NumbersFallBackToDefaultWhenNotWhollyNumeric) {
    // The two readers differ: 99999999999 does not fit an int but is a fine double, and 0x10 is
    // refused by readInt while readDouble gives 16.
    Configuration cfg("[n]\ni=-42\nf=2.5\nbad=12abc\nbig=99999999999\nsp=1 2\nhex=0x10\ninf=inf\n", true);
    struct Case {
        const char* key;
        int i;
        double d;
    } cases[] = {{"i", -42, -42.0}, {"f", -1, 2.5}, {"bad", -1, -1.0}, {"big", -1, 99999999999.0},
                 {"sp", -1, -1.0},  {"hex", -1, 16.0}, {"inf", -1, -1.0}, {"missing", -1, -1.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(cfg.readInt("n", c.key, -1), c.i) << c.key;
        EXPECT_DOUBLE_EQ(cfg.readDouble("n", c.key, -1.0), c.d) << c.key;
    }
}

}  // namespace
