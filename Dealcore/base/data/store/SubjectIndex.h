#pragma once
// SubjectIndex: the credit subjects (type 13901) the store's readings found, by instrument, for
// one account identity. The readings of every position and contract of a credit account look
// their security's subject up: the first look-up of an instrument builds the subject's key and
// finds it in the table, later ones find the answer (a subject or none) by market and code, the
// last one asked checked first (holdings of an instrument follow each other in key order).
//
// What it holds is what the table answered: any subject filed or removed, a live map of subjects
// and a reset drop every answer (a subject changed in place stays under its key, as in the
// table), and while a live map of subjects is out the table answers each time.
// Not thread-safe: the store calls it under its own lock.
#include <string>
#include <unordered_map>

#include <boost/shared_ptr.hpp>

#include "Dealcore/base/data/store/RecordTable.h"
#include "recstore/IData.h"

namespace zavodurez {

class CStkSubjects;

class SubjectIndex : public RecordNotices {
public:
    explicit SubjectIndex(const RecordTable& table) : m_table(table) {}

    // The subject filed under CStkSubjects::genKey of the five parts, or null; valid until the
    // next look-up or change of the store.
    const boost::shared_ptr<CStkSubjects>& find(int platformId, const std::string& brokerId,
                                                const std::string& market, const std::string& code,
                                                const std::string& accountId);

    void filed(int typeId, const std::string&, const IData*, const IDataPtr&) override { dropType(typeId); }
    void removed(int typeId, const std::string&, const IDataPtr&) override { dropType(typeId); }
    void changedInPlace(int, const std::string&, const std::string&) override {}
    void rawOpened(int typeId) override { dropType(typeId); }
    void rawClosed(int typeId) override { dropType(typeId); }
    void reset() override { dropType(ANY_TYPE); }
    std::string verify() override;

private:
    typedef boost::shared_ptr<CStkSubjects> SubjectPtr;
    typedef std::unordered_map<std::string, SubjectPtr> Answers;  // market "\n" code
    void dropType(int typeId);
    SubjectPtr fromTable(int platformId, const std::string& brokerId, const std::string& market,
                         const std::string& code, const std::string& accountId);

    const RecordTable& m_table;
    // The identity the answers are of.
    int m_platformId = 0;
    std::string m_brokerId;
    std::string m_accountId;
    Answers m_answers;
    const Answers::value_type* m_last = nullptr;
    std::string m_key;  // kept room for the texts built per look-up
    SubjectPtr m_fromTable;  // the answer read from the table while a live map of subjects is out
};

}  // namespace zavodurez
