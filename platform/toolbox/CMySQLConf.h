#pragma once
// Settings of the risk-control database: host, port, database name and user. A value type,
// copied freely. The password is not held here: the scripts that open the database take it
// from their own protected setting, so the connection text never carries a secret.
#include <string>

namespace utils {

class CMySQLConf {
public:
    CMySQLConf() = default;
    CMySQLConf(const std::string& host, int port, const std::string& dbName, const std::string& user)
        : m_strHost(host), m_nPort(port), m_strDbName(dbName), m_strUser(user) {}

    // "host=<host>;port=<port>;db=<db>;user=<user>". A '\', ';' or '=' inside a value is
    // written with a '\' before it, so that no value can add or change a field.
    std::string toParam() const;

    std::string m_strHost;
    int m_nPort = 3306;
    std::string m_strDbName;
    std::string m_strUser;
};

}  // namespace utils
