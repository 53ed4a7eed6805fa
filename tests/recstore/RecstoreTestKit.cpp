/*
 * Supplies the record tests with filled records, a comparison field by field and a capture of
 * logged warnings. Filling and comparing both walk a class's descriptor in its field order, so
 * they work for any record without knowing its members. Values depend on the seed and the field's
 * position, which makes a mixed-up field show as a difference.
 */
#include "RecstoreTestKit.h"

namespace recstore_test {

using namespace zavodurez;

ScopedWarnLog::ScopedWarnLog() : m_capture(std::make_shared<WarnLogCapture>(utils::LOG_LEVEL_WARN)) {
    utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_WARN);  // default set-up first
    log4cxx::Logger::getLogger(utils::LOGGER_STD)->addAppender(m_capture);
}

// Takes the appender off again, so that later warnings don't reach this capture.
ScopedWarnLog::~ScopedWarnLog() { log4cxx::Logger::getLogger(utils::LOGGER_STD)->removeAppender(m_capture); }

IDataPtr filledRecord(const StructDes& des, int seed, int depth) {
    IDataPtr rec = des.m_create();
    fillRecord(*rec, seed, depth);
    return rec;
}

void fillRecord(IData& rec, int seed, int depth) {
    const StructDes& des = rec.getStructDes();
    for (size_t i = 0; i < des.m_order.size(); ++i) {
        const FieldDes& f = des.m_fields.find(des.m_order[i])->second;
        // Differs from field to field: with seed 1, the field at index 12 gets 113. A nested
        // record takes that as its seed, so its first field gets 11301.
        const int v = seed * 100 + static_cast<int>(i) + 1;
        bool ok = false;
        switch (f.m_nType) {
        case EXT_DATA_BOOL: ok = rec.setData(f.m_nId, true); break;
        case EXT_DATA_INT: ok = rec.setData(f.m_nId, v); break;
        case EXT_DATA_LONG: ok = rec.setData(f.m_nId, 10000000000LL + v); break;
        case EXT_DATA_DOUBLE: ok = rec.setData(f.m_nId, v + 0.125); break;
        case EXT_DATA_STRING: ok = rec.setData(f.m_nId, f.name() + "-" + std::to_string(v) + "-文"); break;
        case EXT_DATA_VBOOL: ok = rec.setData(f.m_nId, std::vector<bool>{true, false, true}); break;
        case EXT_DATA_VINT: ok = rec.setData(f.m_nId, std::vector<int>{v, -v}); break;
        case EXT_DATA_VLONG: ok = rec.setData(f.m_nId, std::vector<long long>{1LL << 40, v}); break;
        case EXT_DATA_VDOUBLE: ok = rec.setData(f.m_nId, std::vector<double>{v + 0.5, 1.7976931348623157e308}); break;
        case EXT_DATA_VSTRING: ok = rec.setData(f.m_nId, std::vector<std::string>{"a" + std::to_string(v), ""}); break;
        case EXT_DATA_BSON: ok = rec.setData(f.m_nId, BSON("k" << v << "t" << f.name())); break;
        case EXT_DATA_STRING_MAP: ok = rec.setData(f.m_nId, StringMap{{"a", std::to_string(v)}, {"", "x"}}); break;
        case EXT_DATA_IDATA:
            // Depth bounds the nesting, so a class that contains itself still ends; at 0 the field
            // is left as created and counts as filled.
            ok = depth <= 0 || rec.setData(f.m_nId, filledRecord(*f.m_accessor->recordDes(), v, depth - 1));
            break;
        case EXT_DATA_VIDATA:
            // The second element is a null record, so lists with gaps are covered too.
            ok = depth <= 0 ||
                 rec.setData(f.m_nId, IDataVec{filledRecord(*f.m_accessor->recordDes(), v, depth - 1), IDataPtr()});
            break;
        }
        // Also reached for a kind the switch doesn't list, since ok then stays false.
        if (!ok) throw std::logic_error("cannot fill " + des.m_strName + "::" + f.name());
    }
}

std::vector<std::string> differingFields(const IData& a, const IData& b) {
    std::vector<std::string> out;
    const StructDes& des = a.getStructDes();
    // Descriptors are compared by address, so a record of a derived class differs from one of its
    // base whatever the values.
    if (&des != &b.getStructDes()) return {"<class>"};
    for (size_t i = 0; i < des.m_order.size(); ++i) {
        const FieldDes& f = des.m_fields.find(des.m_order[i])->second;
        if (!f.m_accessor->equal(a, b)) out.push_back(f.name());
    }
    return out;
}

}  // namespace recstore_test
