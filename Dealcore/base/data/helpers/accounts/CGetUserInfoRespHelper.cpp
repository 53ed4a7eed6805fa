#include "Dealcore/base/data/helpers/accounts/CGetUserInfoRespHelper.h"

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CGetUserInfoResp.h"
#include "recstore/records/CProduct.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

std::string CGetUserInfoRespHelper::getLogString(const CGetUserInfoRespPtr& r) {
    const char* pattern = "[ products = (%1%), accounts = (%2%),OrderServerNum = (%3%) ]";
    if (!r) return logtext::fill(pattern, "", "", "");
    std::vector<std::string> products, accounts;
    for (size_t i = 0; i < r->m_vecProducts.size(); ++i)
        if (r->m_vecProducts[i])
            products.push_back(logtext::fill("%1%:%2%", r->m_vecProducts[i]->m_nId, r->m_vecProducts[i]->m_strName));
    for (size_t i = 0; i < r->m_vecAccounts.size(); ++i)
        if (r->m_vecAccounts[i]) accounts.push_back(accountDisplayID(r->m_vecAccounts[i]));
    const std::vector<std::string> servers{std::to_string(r->m_nOrderServerNum1), std::to_string(r->m_nOrderServerNum2)};
    return logtext::fill(pattern, utils::joinString(products, ", "), utils::joinString(accounts, ", "),
                         utils::joinString(servers, ", "));
}

}  // namespace zavodurez
