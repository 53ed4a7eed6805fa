/*
 * Splits a pattern at its wildcards into literal pieces, then tests a key by pinning the first
 * piece to its start and the last to its end and looking for the middle ones in order between
 * them.
 */
#include "keepsake/KeyPattern.h"

namespace persist {

CKeyPattern::CKeyPattern(const std::string& pattern) : m_pieces(1) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '.' && i + 1 < pattern.size() && pattern[i + 1] == '*') {
            m_pieces.emplace_back();
            ++i;
        } else if (pattern[i] == '*') {
            m_pieces.emplace_back();
        } else {
            m_pieces.back() += pattern[i];
        }
    }
}

bool CKeyPattern::matches(const std::string& key) const {
    const std::string& first = m_pieces.front();
    if (key.compare(0, first.size(), first) != 0) return false;
    if (m_pieces.size() == 1) return key.size() == first.size();

    const std::string& last = m_pieces.back();
    // The first and last piece may not share characters: for "ab*ba" the key "aba" is refused,
    // since 3 is less than 2 + 2.
    if (key.size() < first.size() + last.size()) return false;
    size_t end = key.size() - last.size();
    if (key.compare(end, last.size(), last) != 0) return false;

    // With only any-text wildcards, taking each middle piece at its leftmost place is optimal.
    size_t pos = first.size();
    for (size_t i = 1; i + 1 < m_pieces.size(); ++i) {
        const std::string& piece = m_pieces[i];
        size_t at = key.find(piece, pos);
        if (at == std::string::npos || at + piece.size() > end) return false;
        pos = at + piece.size();
    }
    return true;
}

}  // namespace persist
