#pragma once
// One encoding of a record shared by every member that points at it, for the length of a scope.
#include "recstore/IData.h"

namespace zavodurez {
namespace recfield {

// While it lives, every record member written on this thread that points at `record` (the same
// object; an equal copy is encoded as usual) is written from one encoding of it, made at its
// first use: a document of thousands of records that all point at one account encodes the
// account once. The bytes are those of the plain encoding. Scopes nest; the record must not
// change while one lives.
class SharedRecordEncoding {
public:
    explicit SharedRecordEncoding(const IData* record);
    ~SharedRecordEncoding();
    SharedRecordEncoding(const SharedRecordEncoding&) = delete;
    SharedRecordEncoding& operator=(const SharedRecordEncoding&) = delete;

    // The encoding of `rec` when a live scope of this thread shares it, else null.
    static const bson::BSONObj* find(const IData* rec);

private:
    const IData* m_record;
    bson::BSONObj m_encoded;  // empty until first asked for
    SharedRecordEncoding* m_outer;
};

}  // namespace recfield
}  // namespace zavodurez
