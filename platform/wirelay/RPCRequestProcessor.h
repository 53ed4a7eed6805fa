#pragma once
// Function table of a server: name -> handler. Guarded by one mutex; handlers are looked up
// from the connections' strands while the owner may still register functions.
#include <mutex>
#include <string>

#include "wirelay/WireDefs.h"

namespace net {

class RPCRequestProcessor {
public:
    virtual ~RPCRequestProcessor() = default;

    // Adds every entry of the table; a name already present is replaced.
    void setFuncTable(const RPCFuncTable& table);
    // Adds or replaces one entry.
    void registerFunc(const std::string& name, const RPCFunc& func);
    // The handler of the name; empty when there is none.
    RPCFunc findFunc(const std::string& name) const;

private:
    mutable std::mutex m_funcMutex;
    RPCFuncTable m_funcs;
};

}  // namespace net
