/*
 * Exercises the logic expressions over category ids: preHandle splits and validates a text, handle
 * evaluates the tokens by asking a callback about each operand, and bson2LogicExpression builds
 * such a text from a stored array. The callback used here records its questions, so
 * short-circuiting is checked as well as the value. A last test covers the escaping in a MySQL
 * connection text.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "toolbox/CMySQLConf.h"
#include "toolbox/ExpressionHandler.h"
#include "toolbox/TextCodec.h"

namespace {

using utils::ExpressionHandler;
using Tokens = std::vector<std::string>;

// Membership answers per category id, and the ids asked, in order.
struct Members {
    // An id not listed is false, since operator[] inserts a false entry for it.
    std::map<std::string, bool> in;
    Tokens asked;
    // The returned callback points back at this object, which must therefore outlive its use.
    ExpressionHandler::OperandTest test() {
        return [this](const std::string& t) {
            asked.push_back(t);
            return in[t];
        };
    }
};

TEST(ExpressionHandler, PreHandleTokens) {
    EXPECT_EQ(ExpressionHandler::preHandle("(50001&&3) || !12"),
              (Tokens{"(", "50001", "&&", "3", ")", "||", "!", "12"}));
    EXPECT_TRUE(ExpressionHandler::preHandle("  ").empty());
    // Splitting also checks the grammar, so a missing operand, a lone & or an unbalanced bracket
    // throws here, before any evaluation.
    for (const char* bad : {"1 & 2", "1 && ", "(1", "1)", "1 2", "&& 1", "a", "1 || || 2", "-1", "()"})
        EXPECT_THROW(ExpressionHandler::preHandle(bad), std::invalid_argument) << bad;
}

TEST(ExpressionHandler, ValuesPrecedenceAndShortCircuit) {
    struct Case {
        const char* expr;
        bool value;
        Tokens asked;
    } cases[] = {
        {"1", true, {"1"}},
        {"2", false, {"2"}},
        {"1 && 2", false, {"1", "2"}},
        {"2 && 1", false, {"2"}},
        {"1 || 2", true, {"1"}},
        {"2 || 1", true, {"2", "1"}},
        {"2 || 1 && 3", true, {"2", "1", "3"}},  // && binds tighter
        {"(2 || 1) && 3", true, {"2", "1", "3"}},
        {"!2 && !3 || 1", true, {"2", "3", "1"}},
        {"!2 && 3 || 4", true, {"2", "3"}},
        {"!(1 && 3)", false, {"1", "3"}},
        {"1 && 1", true, {"1", "1"}},  // asked once per operand token
        {"2 && (1 || 3)", false, {"2"}},
    };
    for (const Case& c : cases) {
        // New for each case, so the record of questions starts empty. With 1 and 3 true, "!2 && 3
        // || 4" asks 2 and 3, is then already true, and never asks 4.
        Members m;
        m.in = {{"1", true}, {"3", true}};
        EXPECT_EQ(ExpressionHandler::handle(ExpressionHandler::preHandle(c.expr), m.test()), c.value) << c.expr;
        EXPECT_EQ(m.asked, c.asked) << c.expr;
    }
}

TEST(ExpressionHandler, EmptyOrMalformedListIsFalse) {
    Members m;
    m.in = {{"1", true}};
    EXPECT_FALSE(ExpressionHandler::handle({}, m.test()));
    // handle does not throw on tokens that preHandle would have refused; the answer is false even
    // though operand 1 is true.
    EXPECT_FALSE(ExpressionHandler::handle({"1", "&&"}, m.test()));
    EXPECT_FALSE(ExpressionHandler::handle({"(", "1"}, m.test()));
}

TEST(ExpressionHandler, DefinitionArrayToExpressionAndNestedIds) {
    bson::BSONObj doc =
        utils::utf8StringToBson("{\"m_logicCategory\": [50001, \"&&\", \"(\", 3, \"||\", \"50002\", \")\", \"&&\", 50001]}");
    std::vector<bson::BSONElement> elems = doc["m_logicCategory"].Array();
    std::vector<int> ids;
    // The test function picks the ids to collect. 50001 occurs twice but is listed once, 3 fails
    // the test, and 50002 counts although stored as a string.
    std::string expr = ExpressionHandler::bson2LogicExpression(elems, ids, [](int id) { return id >= 50001; });
    EXPECT_EQ(expr, "50001 && ( 3 || 50002 ) && 50001");
    EXPECT_EQ(ids, (std::vector<int>{50001, 50002}));

    for (const char* bad : {"{\"a\": [1.5]}", "{\"a\": [-3]}", "{\"a\": [true]}", "{\"a\": [1, \"&\", 2]}"}) {
        bson::BSONObj d = utils::utf8StringToBson(bad);
        std::vector<int> none;
        EXPECT_THROW(ExpressionHandler::bson2LogicExpression(d["a"].Array(), none, ExpressionHandler::IdTest()),
                     std::invalid_argument)
            << bad;
    }
}

TEST(CMySQLConf, ConnectionTextCarriesNoPasswordAndCannotBeExtended) {
    utils::CMySQLConf conf("10.0.0.5", 3307, "risk", "rc");
    EXPECT_EQ(conf.toParam(), "host=10.0.0.5;port=3307;db=risk;user=rc");
    // Separators and backslashes inside a value get a backslash, so the database name
    // "d;user=root" remains one value and does not start a second user field.
    utils::CMySQLConf odd("h", 1, "d;user=root", "a\\b");
    EXPECT_EQ(odd.toParam(), "host=h;port=1;db=d\\;user\\=root;user=a\\\\b");
}

}  // namespace
