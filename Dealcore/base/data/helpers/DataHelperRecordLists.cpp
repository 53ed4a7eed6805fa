// Record lists in the persistence service: paged documents of a table, and Keepsake lists
// whose items each carry a chunk of records under "data".
#include <algorithm>
#include <string>
#include <vector>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "keepsake/PersistService.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const size_t RECORDS_PER_PAGE = 5000;

}  // namespace

bool DataHelper::asyncWriteVector(std::string dateText, std::string keyPrefix, const std::vector<IDataPtr>& records) {
    const size_t n = records.size();
    const size_t pages = (n + RECORDS_PER_PAGE - 1) / RECORDS_PER_PAGE;
    std::vector<std::string> keys;
    std::vector<bson::BSONObj> docs;
    keys.reserve(n / RECORDS_PER_PAGE + 2);
    docs.reserve(n / RECORDS_PER_PAGE + 2);
    keys.push_back(keyPrefix + KEY_SPLITTER + "size");
    docs.push_back(BSON("size" << static_cast<int>(pages)));
    for (size_t page = 0; page < pages; ++page) {
        bson::BSONObjBuilder builder;
        builder.append("tradeDate", dateText);
        bson::BSONArrayBuilder details(builder.subarrayStart("details"));
        const size_t end = std::min(n, (page + 1) * RECORDS_PER_PAGE);
        for (size_t i = page * RECORDS_PER_PAGE; i < end; ++i)
            details.append(records[i] ? records[i]->toBson() : bson::BSONObj());
        details.done();
        keys.push_back(keyPrefix + std::to_string(page));
        docs.push_back(builder.obj());
    }
    const bool queued = persist::CPersistService::instance()->asyncWriteDatas(TRADE_DATA_TABLE, keys, docs, false);
    if (!queued) YV_LOG_ERROR(boost::format("DataHelper::asyncWriteVector : %1% not queued") % keyPrefix);
    return queued;
}

bool DataHelper::asyncWriteRedisList(int perItem, std::string key, const std::vector<IDataPtr>& records) {
    const size_t chunk = static_cast<size_t>(std::max(perItem, 1));
    std::vector<bson::BSONObj> items;
    for (size_t first = 0; first < records.size(); first += chunk) {
        bson::BSONObjBuilder item;
        bson::BSONArrayBuilder data(item.subarrayStart("data"));
        for (size_t i = first; i < std::min(records.size(), first + chunk); ++i) appendIDataToArray(data, records[i]);
        data.done();
        items.push_back(item.obj());
    }
    const bool queued = persist::CPersistService::instance()->asyncWriteListDatas(key, items, false, "");
    if (!queued) YV_LOG_ERROR(boost::format("DataHelper::asyncWriteRedisList : %1% not queued") % key);
    return queued;
}

bool DataHelper::readRedisList(std::string key, std::vector<IDataPtr>& out) {
    std::vector<bson::BSONObj> items;
    if (!persist::CPersistService::instance()->readListDatas(key, items, 0, -1, "")) {
        YV_LOG_ERROR(boost::format("DataHelper::readRedisList : %1% could not be read") % key);
        return false;
    }
    bool complete = true;
    for (size_t i = 0; i < items.size(); ++i) {
        std::vector<IDataPtr> chunk;
        if (!bsonArrayFieldToIDatas(items[i], "data", chunk)) complete = false;
        if (i == 0) out.reserve(out.size() + chunk.size() * items.size());
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    if (!complete) YV_LOG_ERROR(boost::format("DataHelper::readRedisList : %1% holds items without records") % key);
    return complete;
}

bool bsonArrayFieldToIDatas(bson::BSONObj object, const char* name, std::vector<IDataPtr>& out) {
    const bson::BSONElement field = object.getFieldDotted(name);
    if (field.eoo()) return false;
    if (field.type() != bson::Array) return true;
    const std::vector<bson::BSONElement> elements = field.Array();
    out.assign(elements.size(), IDataPtr());
    for (size_t j = 0; j < elements.size(); ++j) bsonElementToIData(elements[j], out[j]);
    return true;
}

}  // namespace zavodurez
