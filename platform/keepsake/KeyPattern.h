#pragma once
// Key pattern of readAllData, matched against the whole key.
//
// ".*" and a lone "*" each stand for any text, the empty text included; every other character
// stands for itself (no other regular-expression or glob syntax), so account keys and other
// caller text spliced into a pattern never change what it selects. Both caller forms thus select
// the same keys: "repurchase-<account>-.*" and "99999999____<account>____pledgedebt-*".
//
// Immutable after construction; safe to share between threads.
#include <string>
#include <vector>

namespace persist {

class CKeyPattern {
public:
    explicit CKeyPattern(const std::string& pattern);

    bool matches(const std::string& key) const;
    // Text every matching key starts with (empty when the pattern starts with a wildcard).
    const std::string& literalPrefix() const { return m_pieces.front(); }

private:
    // Literal pieces between wildcards: pieces.size() - 1 wildcards, possibly empty pieces at
    // the ends when the pattern starts or ends with one.
    std::vector<std::string> m_pieces;
};

}  // namespace persist
