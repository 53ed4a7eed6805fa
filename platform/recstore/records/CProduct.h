#pragma once
// CProduct: a fund product of the user's configuration: id, name, flags, work flows and the names
// of its closers, observers and traders. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CProductWorkFlow.h"

namespace zavodurez {

#define ZW_CProduct_FIELDS(F)                        \
    F(bool, m_bFastFlow)                             \
    F(bool, m_bFairTrade)                            \
    F(int, m_nId)                                    \
    F(std::string, m_strName)                        \
    F(std::vector<CProductWorkFlowPtr>, m_workFlows) \
    F(std::vector<std::string>, m_closers)           \
    F(std::vector<std::string>, m_observors)         \
    F(std::vector<std::string>, m_traders)

class CProduct : public IData {
    ZW_RECORD(CProduct, IData, 20047, -1, ZW_CProduct_FIELDS)
};
typedef boost::shared_ptr<CProduct> CProductPtr;

}  // namespace zavodurez
