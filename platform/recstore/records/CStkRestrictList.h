#pragma once
// CStkRestrictList: the white- and black-list instruments of the black and white list rule. Plain
// record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CStkRestrictList_FIELDS(F)           \
    F(std::vector<std::string>, m_vecWhiteList) \
    F(std::vector<std::string>, m_vecBlackList)

class CStkRestrictList : public IData {
    ZW_RECORD(CStkRestrictList, IData, 20061, -1, ZW_CStkRestrictList_FIELDS)
};
typedef boost::shared_ptr<CStkRestrictList> CStkRestrictListPtr;

}  // namespace zavodurez
