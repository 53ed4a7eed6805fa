/*
 * Stores handlers by name and hands out copies on lookup, so a handler found here runs without
 * this lock held.
 */
#include "wirelay/RPCRequestProcessor.h"

namespace net {

void RPCRequestProcessor::setFuncTable(const RPCFuncTable& table) {
    std::lock_guard<std::mutex> lock(m_funcMutex);
    // Merges: names absent from the given table keep their handlers.
    for (const auto& entry : table) m_funcs[entry.first] = entry.second;
}

void RPCRequestProcessor::registerFunc(const std::string& name, const RPCFunc& func) {
    std::lock_guard<std::mutex> lock(m_funcMutex);
    m_funcs[name] = func;
}

RPCFunc RPCRequestProcessor::findFunc(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_funcMutex);
    auto it = m_funcs.find(name);
    return it == m_funcs.end() ? RPCFunc() : it->second;
}

}  // namespace net
