/*
 * Builds single-line log texts for order parameters. Both list forms go through one template,
 * which limits the length and joins the pieces, while a callback per element type turns each entry
 * into text through the single-parameter form.
 */
#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"

#include <sstream>

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

template <class Params, class Text>
std::string listText(const Params& params, Text text) {
    // Unset entries count towards the limit too, because the size is checked before any entry is
    // looked at.
    if (params.size() > logtext::MAX_LOGGED_PARAMS) return "[ larger than 10 ... ]";
    std::vector<std::string> items;
    // The callback appends the text itself and may append nothing, so a skipped entry leaves no
    // stray comma.
    for (size_t i = 0; i < params.size(); ++i) text(params[i], items);
    return "[ " + utils::joinString(items, ", ") + " ]";
}

}  // namespace

std::string COrderParamHelper::getLogString(const CCodeOrderParam& p) {
    std::ostringstream os;
    // A parameter without an account logs an empty key instead of dereferencing the null pointer.
    os << "( m_account = " << (p.m_account ? p.m_account->getKey() : std::string())
       << ", m_stock = " << utils::zwStockKey(p.exchangeId(), p.instrumentId()) << ", m_strProduct = " << p.m_strProduct
       << ", m_eOperationType = " << p.m_eOperationType << ", m_nNum = " << p.m_nNum
       << ", m_eOrderType = " << p.m_eOrderType << ", m_ePriceType = " << p.m_ePriceType
       << ", m_dFixPrice = " << p.m_dFixPrice << ", m_eTriggerType = " << p.m_eTriggerType
       << ", m_dTriggerPrice = " << p.m_dTriggerPrice << ", m_nHedgeFlag = " << p.m_nHedgeFlag
       << ", m_nDealNum = " << p.m_nDealNum << " )";
    return os.str();
}

std::string COrderParamHelper::getLogString(const std::vector<CCodeOrderParam>& params) {
    return listText(params, [](const CCodeOrderParam& p, std::vector<std::string>& items) {
        items.push_back(getLogString(p));
    });
}

std::string COrderParamHelper::getLogString(const std::vector<CCodeOrderParamPtr>& params) {
    return listText(params, [](const CCodeOrderParamPtr& p, std::vector<std::string>& items) {
        if (p) items.push_back(getLogString(*p));
    });
}

}  // namespace zavodurez
