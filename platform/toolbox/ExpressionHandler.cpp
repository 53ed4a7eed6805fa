#include "toolbox/ExpressionHandler.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace utils {

namespace {

bool isOperand(const std::string& t) { return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0])); }

// Recursive descent over the tokens; evaluates only while `live` (short-circuit), so the
// same walk also checks the syntax of parts that are skipped.
class Parser {
public:
    Parser(const std::vector<std::string>& tokens, const ExpressionHandler::OperandTest* test)
        : m_tokens(tokens), m_test(test) {}

    // False with ok() false when the list is malformed.
    bool parseAll() {
        bool v = orExpr(true);
        if (m_pos != m_tokens.size()) m_ok = false;
        return m_ok && v;
    }
    bool ok() const { return m_ok; }

private:
    bool peek(const char* t) const { return m_pos < m_tokens.size() && m_tokens[m_pos] == t; }

    bool orExpr(bool live) {
        bool v = andExpr(live);
        while (m_ok && peek("||")) {
            ++m_pos;
            bool r = andExpr(live && !v);
            v = v || r;
        }
        return v;
    }
    bool andExpr(bool live) {
        bool v = unary(live);
        while (m_ok && peek("&&")) {
            ++m_pos;
            bool r = unary(live && v);
            v = v && r;
        }
        return v;
    }
    bool unary(bool live) {
        if (peek("!")) {
            ++m_pos;
            return !unary(live);
        }
        if (peek("(")) {
            ++m_pos;
            bool v = orExpr(live);
            if (!peek(")")) {
                m_ok = false;
                return false;
            }
            ++m_pos;
            return v;
        }
        if (m_pos < m_tokens.size() && isOperand(m_tokens[m_pos])) {
            const std::string& t = m_tokens[m_pos++];
            return live && m_test && *m_test && (*m_test)(t);
        }
        m_ok = false;
        return false;
    }

    const std::vector<std::string>& m_tokens;
    const ExpressionHandler::OperandTest* m_test;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace

std::vector<std::string> ExpressionHandler::preHandle(const std::string& expression) {
    std::vector<std::string> tokens;
    for (size_t i = 0; i < expression.size();) {
        const char c = expression[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '(' || c == ')' || c == '!') {
            tokens.emplace_back(1, c);
            ++i;
        } else if ((c == '&' || c == '|') && i + 1 < expression.size() && expression[i + 1] == c) {
            tokens.emplace_back(2, c);
            i += 2;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < expression.size() && std::isdigit(static_cast<unsigned char>(expression[j]))) ++j;
            tokens.push_back(expression.substr(i, j - i));
            i = j;
        } else {
            throw std::invalid_argument("unexpected character in logic expression: " + expression);
        }
    }
    if (!tokens.empty()) {
        Parser check(tokens, nullptr);
        check.parseAll();
        if (!check.ok()) throw std::invalid_argument("malformed logic expression: " + expression);
    }
    return tokens;
}

bool ExpressionHandler::handle(const std::vector<std::string>& tokens, const OperandTest& operandTest) {
    if (tokens.empty()) return false;
    Parser p(tokens, &operandTest);
    return p.parseAll();
}

std::string ExpressionHandler::bson2LogicExpression(const std::vector<bson::BSONElement>& elements,
                                                    std::vector<int>& ids, const IdTest& test) {
    std::vector<std::string> parts;
    for (const bson::BSONElement& e : elements) {
        if (e.isNumber()) {
            double d = e.numberDouble();
            if (!(d >= 0 && d <= INT_MAX) || std::floor(d) != d)
                throw std::invalid_argument("logic expression operand is not a category id: " + e.toString(false));
            parts.push_back(std::to_string(static_cast<long long>(d)));
        } else if (e.type() == bson::String) {
            parts.push_back(e.String());
        } else {
            throw std::invalid_argument("logic expression element of unexpected type: " + e.toString(false));
        }
    }
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? " " : "") + parts[i];
    for (const std::string& t : preHandle(text)) {
        if (!isOperand(t)) continue;
        long long v = std::stoll(t.size() > 11 ? std::string("99999999999") : t);
        if (v > INT_MAX) throw std::invalid_argument("category id out of range: " + t);
        int id = static_cast<int>(v);
        if ((!test || test(id)) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return text;
}

}  // namespace utils
