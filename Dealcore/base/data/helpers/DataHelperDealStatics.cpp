// Deal statistics: the deals of an account folded per instrument, direction, offset and hedge
// flag; and emptying one record type of a store.
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CDealStatics.h"
#include "recstore/records/CInstrumentDetail.h"

namespace zavodurez {

namespace {

std::string staticsKey(const CDealDetail& d) {
    std::ostringstream account;
    if (d.m_accountInfo) d.m_accountInfo->toStream(account);
    return account.str() + KEY_SPLITTER + d.m_strExchangeID + KEY_SPLITTER + d.m_strInstrumentID + KEY_SPLITTER +
           std::to_string(d.m_nDirection) + KEY_SPLITTER + std::to_string(d.m_nOffsetFlag) + KEY_SPLITTER +
           std::to_string(d.m_nHedgeFlag);
}

double volumeMultiple(const CDealStatics& s) {
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    CInstrumentDetailPtr instrument = dc ? dc->getInstrument(s.m_strExchangeID, s.m_strInstrumentID) : CInstrumentDetailPtr();
    return instrument ? instrument->m_nVolumeMultiple : 1;
}

}  // namespace

void DataHelper::transDealDetailtoDealStatic(std::map<std::string, IDataPtr>& statics, boost::shared_ptr<CDealDetail> deal,
                                             boost::shared_ptr<CAccountData> account) {
    if (!deal) return;
    const CDealDetail& d = *deal;
    const std::string key = staticsKey(d);
    CDealStaticsPtr s = boost::dynamic_pointer_cast<CDealStatics>(statics[key]);
    if (!s) {
        s = boost::make_shared<CDealStatics>();
        s->m_accountInfo = d.m_accountInfo;
        s->m_strExchangeID = d.m_strExchangeID;
        s->m_strExchangeName = d.m_strExchangeName;
        s->m_strInstrumentID = d.m_strInstrumentID;
        s->m_strInstrumentName = d.m_strInstrumentName;
        s->m_nDirection = d.m_nDirection;
        s->m_nOffsetFlag = d.m_nOffsetFlag;
        s->m_nHedgeFlag = d.m_nHedgeFlag;
        s->m_dAveragePrice = d.m_dPrice;
        s->m_nVolume = d.m_nVolume;
        s->m_dCommission = d.m_dComssion;
        s->m_dTradeAmount = d.m_dTradeAmount;
        s->m_nDealCount = 1;
        statics[key] = s;
    } else {
        s->m_dCommission += d.m_dComssion;
        s->m_dTradeAmount += d.m_dTradeAmount;
        s->m_nDealCount += 1;
        s->m_nVolume += d.m_nVolume;
        const bool futures = s->m_accountInfo && s->m_accountInfo->m_nBrokerType == BROKER_TYPE_FUTURE;
        const double units = s->m_nVolume * (futures ? volumeMultiple(*s) : 1.0);
        s->m_dAveragePrice = s->m_nVolume == 0 || units == 0 ? 0.0 : s->m_dTradeAmount / units;
    }
    if (account) account->updateData(s, false);
}

void DataHelper::tryDealDetailtoDealStatic(boost::shared_ptr<CAccountData> account) {
    if (!account) return;
    CAccountData::Lock lock(account);
    clearMetaData(account, CDealStatics::TYPE_ID);
    const CAccountData::RecordMap deals = account->getMapData(CDealDetail::TYPE_ID);
    CAccountData::LiveRecords statics = account->getMapDataRef(CDealStatics::TYPE_ID);
    for (const auto& entry : deals) {
        CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(entry.second);
        if (deal) transDealDetailtoDealStatic(*statics, deal, account);
    }
}

void DataHelper::tryDealDetailtoDealStatic(IDataPtr record, boost::shared_ptr<CAccountData> account) {
    CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(record);
    if (!account || !deal) return;
    CAccountData::Lock lock(account);
    CAccountData::LiveRecords statics = account->getMapDataRef(CDealStatics::TYPE_ID);
    transDealDetailtoDealStatic(*statics, deal, account);
}

void DataHelper::tryDealDetailtoDealStatic(std::map<std::string, IDataPtr>& statics, const std::vector<IDataPtr>& records) {
    for (const IDataPtr& record : records) {
        CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(record);
        if (deal) transDealDetailtoDealStatic(statics, deal, CAccountDataPtr());
    }
}

void DataHelper::clearMetaData(boost::shared_ptr<CAccountData> account, int typeId) {
    if (!account) return;
    CAccountData::Lock lock(account);
    account->getMapDataRef(typeId).clear();
}

}  // namespace zavodurez
