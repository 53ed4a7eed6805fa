#pragma once
// CCodeOrderParamList: the order parameters of a basket, in order. Plain record; key "".
#include "recstore/records/CCodeOrderParam.h"

namespace zavodurez {

#define ZW_CCodeOrderParamList_FIELDS(F) F(CCodeOrderParamVec, m_params)

class CCodeOrderParamList : public IData {
    ZW_RECORD(CCodeOrderParamList, IData, 533, -1, ZW_CCodeOrderParamList_FIELDS)
};
typedef boost::shared_ptr<CCodeOrderParamList> CCodeOrderParamListPtr;

}  // namespace zavodurez
