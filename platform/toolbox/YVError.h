#pragma once
// Error value passed beside results: an id (0 = success) and a message text.
//
// What the toolbox throws: errors of operations are YVError values (or false / empty results
// with a log line), not exceptions. The exceptions are the parsers of outside text, which
// throw std::invalid_argument (timeToSeconds, the ExpressionHandler parsers, an empty or
// trailing JSON text) or the BSON library's std::exception (utf8StringToBson), and
// millisecondsToTime's std::out_of_range for a year outside 1..9999, and gbkToUtf8's
// std::runtime_error when the system's iconv lacks GB18030. Logging, configuration,
// timers, compression, digests and machine facts throw nothing of their own.
#include <string>

#include "toolbox/Bson.h"

namespace utils {

class YVError {
public:
    YVError() = default;
    explicit YVError(int id) : m_nErrorId(id) {}
    YVError(int id, const std::string& msg) : m_nErrorId(id), m_strErrorMsg(msg) {}

    int errorID() const { return m_nErrorId; }
    const std::string& errorMsg() const { return m_strErrorMsg; }
    bool isSuccess() const { return m_nErrorId == 0; }
    void setErrorId(int id) { m_nErrorId = id; }
    void setErrorMsg(const std::string& msg) { m_strErrorMsg = msg; }

    // Error document: {"error_id": id, "error_msg": text}.
    bson::BSONObj toBson() const;
    // Fills from an error document; accepts "error_id"/"error_msg" and the short
    // forms "id"/"msg". A document with neither leaves id -1 and the document text.
    void bsonValueFromObj(const bson::BSONObj& obj);
    static bson::BSONObj makeErrorBson(int id, const std::string& msg = std::string());

    std::string toString() const;

private:
    int m_nErrorId = 0;
    std::string m_strErrorMsg;
};

}  // namespace utils
