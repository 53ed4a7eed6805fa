#pragma once
// Logical expressions over category ids: decimal operands joined by "&&", "||" and "!",
// grouped with parentheses; "!" binds tightest, then "&&", then "||". Static operations
// only, callable from any thread.
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "toolbox/Bson.h"

namespace utils {

class ExpressionHandler {
public:
    using IdTest = boost::function<bool(int)>;
    using OperandTest = boost::function<bool(const std::string&)>;

    // Builds the expression text from the elements of a definition array: a number is an
    // operand id; a text is written as it is (an operator, a parenthesis, an id or a
    // bracketed sub-expression). Elements are joined with one blank. Fills `ids` with the
    // distinct operand ids, in order of first appearance, for which `test` is true (all of
    // them when `test` is empty). Throws std::invalid_argument for an element of another
    // type, a fractional or negative number, or a text that preHandle refuses.
    static std::string bson2LogicExpression(const std::vector<bson::BSONElement>& elements, std::vector<int>& ids,
                                            const IdTest& test);

    // Splits the text into tokens ("(", ")", "!", "&&", "||" and runs of digits); blanks
    // separate nothing else. Throws std::invalid_argument for any other character and for
    // a token sequence that is not a well-formed expression. An empty or blank text gives
    // an empty list.
    static std::vector<std::string> preHandle(const std::string& expression);

    // Value of the token list. Operands are evaluated left to right with short-circuit:
    // the test is called once for each operand token whose value decides the result and
    // never for the others. An empty or malformed list is false.
    static bool handle(const std::vector<std::string>& tokens, const OperandTest& operandTest);
};

}  // namespace utils
