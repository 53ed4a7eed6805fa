/*
 * Answers which credit subject belongs to an instrument, remembering each answer of the table,
 * including that there is none. A look-up tries the last answer, then the hash map, then the
 * table, and the notices for subjects empty all of it. The answers belong to one account identity
 * at a time, so a look-up for another identity starts afresh.
 */
#include "Dealcore/base/data/store/SubjectIndex.h"

#include <boost/pointer_cast.hpp>

#include "recstore/records/CStkSubjects.h"

namespace zavodurez {

namespace {

void instrumentText(std::string& out, const std::string& market, const std::string& code) {
    out.assign(market);
    out += '\n';
    out += code;
}

// Compares without building the joined text. The length is checked first, so the separator's place
// is in range: market "SH" and code "600000" need 2 + 1 + 6 = 9 characters.
bool sameInstrument(const std::string& text, const std::string& market, const std::string& code) {
    return text.size() == market.size() + 1 + code.size() && text.compare(0, market.size(), market) == 0 &&
           text[market.size()] == '\n' && text.compare(market.size() + 1, code.size(), code) == 0;
}

}  // namespace

void SubjectIndex::dropType(int typeId) {
    if (typeId != ANY_TYPE && typeId != CStkSubjects::STORE_ID) return;
    // It points into the answers, so it must go before they do.
    m_last = nullptr;
    // Let go of the records at once, so that none is kept alive past its removal.
    Answers().swap(m_answers);
    m_fromTable.reset();
}

SubjectIndex::SubjectPtr SubjectIndex::fromTable(int platformId, const std::string& brokerId,
                                                 const std::string& market, const std::string& code,
                                                 const std::string& accountId) {
    // Overwrites m_key, so a caller that has its own text there must build it again afterwards.
    CStkSubjects::genKeyInto(m_key, platformId, brokerId, market, code, accountId);
    return boost::dynamic_pointer_cast<CStkSubjects>(m_table.find(CStkSubjects::STORE_ID, m_key));
}

const SubjectIndex::SubjectPtr& SubjectIndex::find(int platformId, const std::string& brokerId,
                                                   const std::string& market, const std::string& code,
                                                   const std::string& accountId) {
    // A market holding the separator of the answers' texts would make two instruments one.
    if (m_table.isOpen(CStkSubjects::STORE_ID) || market.find('\n') != std::string::npos) {
        // Not remembered among the answers, since a live map can change without a notice. The
        // member only gives the returned reference something to refer to.
        m_fromTable = fromTable(platformId, brokerId, market, code, accountId);
        return m_fromTable;
    }
    // The answers' texts hold only market and code, so answers of another identity would be taken
    // for this one's.
    if (platformId != m_platformId || brokerId != m_brokerId || accountId != m_accountId) {
        dropType(CStkSubjects::STORE_ID);
        m_platformId = platformId;
        m_brokerId = brokerId;
        m_accountId = accountId;
    }
    if (m_last && sameInstrument(m_last->first, market, code)) return m_last->second;
    instrumentText(m_key, market, code);
    Answers::const_iterator found = m_answers.find(m_key);
    if (found == m_answers.end()) {
        // A null subject is stored as well, which spares the next table look-up; filing a subject
        // later drops it.
        const SubjectPtr subject = fromTable(platformId, brokerId, market, code, accountId);
        instrumentText(m_key, market, code);
        found = m_answers.emplace(m_key, subject).first;
    }
    // Elements of an unordered_map keep their address when it grows, so this pointer holds until
    // the answers are dropped.
    m_last = &*found;
    return found->second;
}

std::string SubjectIndex::verify() {
    if (m_table.isOpen(CStkSubjects::STORE_ID)) return std::string();
    for (const auto& answer : m_answers) {
        // The first separator is the right one, because find keeps no answer for a market that
        // contains it.
        const std::string::size_type split = answer.first.find('\n');
        const SubjectPtr now = fromTable(m_platformId, m_brokerId, answer.first.substr(0, split),
                                         answer.first.substr(split + 1), m_accountId);
        if (now != answer.second) return "subject index: the answer for " + answer.first + " differs from the table's";
    }
    return std::string();
}

}  // namespace zavodurez
