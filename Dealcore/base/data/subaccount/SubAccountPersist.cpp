// SubAccount: the main document (save, load) and the per-type "details" lists.
#include <algorithm>
#include <charconv>
#include <vector>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountKeys.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordCast.h"
#include "recstore/SharedRecordEncoding.h"
#include "recstore/TypeManager.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// A document of no field is 5 bytes.
const int EMPTY_DOCUMENT_SIZE = 5;

// Save and load both use this test to choose which arrays a document carries, so a type added here
// changes both sides at once. HGT is not included because its settlements are another record type;
// it is tested separately wherever it shares a field.
bool stockLike(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_NEEQ;
}

// A store record of another class is kept as a null pointer rather than dropped, and ArrayWriter
// later writes an empty document for it. The vector holds shared pointers, so the records
// themselves are not duplicated.
template <class T>
std::vector<boost::shared_ptr<T> > getTypedVector(CAccountData& store) {
    std::vector<boost::shared_ptr<T> > out;
    for (const IDataPtr& d : store.getVector(T::STORE_ID)) out.push_back(boost::dynamic_pointer_cast<T>(d));
    return out;
}

// An array field written element by element: its index names are written in place (the
// library's array builder formats each index above 99 through a text of its own).
class ArrayWriter {
public:
    // The array is opened inside b's own buffer, so b must take no other field until this writer
    // is destroyed. Callers keep the writer as a local, which closes the array before the next
    // field is appended.
    ArrayWriter(bson::BSONObjBuilder& b, const char* name) : m_array(b.subarrayStart(name)) {}
    ~ArrayWriter() { m_array.done(); }

    void append(const std::string& text) { m_array.append(next(), text); }
    // A record's document, written in place as the next element: no document of its own is
    // built and copied in (a save writes every holding and deal of the account).
    void append(const IData* record) {
        // The name is taken before the null test, so a missing record still uses up an index. This
        // keeps the key and record slots of the deals array in step.
        const bson::StringData name = next();
        if (!record) {
            m_array.append(name, bson::BSONObj());
            return;
        }
        bson::BSONObjBuilder sub(m_array.subobjStart(name));
        record->appendElements(sub);
        // Closes the sub-document in the shared buffer; the next element may only start after
        // this.
        sub.done();
    }

private:
    // Gives "0", "1", "2" and so on, as BSON array elements are named. The result points into
    // m_name and is overwritten by the next call, so it must be used up before another element is
    // started.
    bson::StringData next() {
        const std::to_chars_result r = std::to_chars(m_name, m_name + sizeof(m_name) - 1, m_index++);
        *r.ptr = '\0';
        return bson::StringData(m_name, static_cast<size_t>(r.ptr - m_name));
    }

    bson::BSONObjBuilder m_array;
    unsigned m_index = 0;
    // An unsigned index has at most ten digits, so the digits and the terminating zero fit.
    char m_name[16];
};

// One element per record; a record that is no T leaves an empty slot.
template <class T = IData, class Ptr>
void appendRecordArray(bson::BSONObjBuilder& b, const char* name, const std::vector<Ptr>& records) {
    ArrayWriter array(b, name);
    for (const Ptr& r : records) array.append(recordAs<T>(r.get()));
}

// A map is stored as a flat array of alternating keys and records: two deals give four elements,
// with keys at 0 and 2 and records at 1 and 3. readDealMap relies on this alternation, so nothing
// else may be written into the array.
void appendDealMap(bson::BSONObjBuilder& b, const std::map<std::string, boost::shared_ptr<CDealDetail> >& deals) {
    ArrayWriter array(b, "deals");
    for (const auto& entry : deals) {
        array.append(entry.first);
        array.append(entry.second.get());
    }
}

// A missing field, or one that is no array, gives an empty vector. An element that is no object or
// does not parse becomes a null pointer, so positions in the result match the array; restamped()
// drops the nulls afterwards.
template <class T>
std::vector<boost::shared_ptr<T> > readRecordArray(const bson::BSONObj& doc, const char* name) {
    std::vector<boost::shared_ptr<T> > out;
    bson::BSONElement field = doc.getField(name);
    if (field.type() != bson::Array) return out;
    bson::BSONObjIterator it(field.embeddedObject());
    while (it.more()) {
        bson::BSONElement e = it.next();
        boost::shared_ptr<T> record;
        if (e.type() == bson::Object) {
            record = boost::make_shared<T>();
            if (!record->bsonValueFromObj(e.embeddedObject())) record.reset();
        }
        out.push_back(record);
    }
    return out;
}

std::map<std::string, IDataPtr> readDealMap(const bson::BSONObj& doc) {
    std::map<std::string, IDataPtr> out;
    bson::BSONElement field = doc.getField("deals");
    if (field.type() != bson::Array) return out;
    bson::BSONObjIterator it(field.embeddedObject());
    std::string key;
    bool even = true;
    while (it.more()) {
        bson::BSONElement e = it.next();
        if (even) {
            if (e.type() == bson::String) key = e.String();
        } else if (e.type() == bson::Object) {
            // The record class is settled by the generic parser, so load() still has to cast each
            // result to a deal. A record that does not parse is left out together with its key.
            IDataPtr record = TypeManager::instance()->parse(e.embeddedObject());
            if (record) out.insert(std::make_pair(key, record));
        }
        // Flipped for each element, including skipped ones, since the slot's place in the array
        // and not its type tells whether it is a key or a record.
        even = !even;
    }
    return out;
}

// Replaces the store's records of one type by the given ones (an existing key keeps its
// first record).
void replaceRecords(CAccountData& store, int typeId, const std::vector<IDataPtr>& records) {
    // The old records go even when the new list is empty, so a document without the field leaves
    // the store with none of this type. With new keys A, B, A the first A and B are stored and the
    // last A is ignored.
    for (const IDataPtr& old : store.getVector(typeId)) store.removeData(old);
    std::set<std::string> seen;
    for (const IDataPtr& r : records) {
        if (!r || !seen.insert(r->getKey()).second) continue;
        store.setData(r);
    }
}

// Parsing gives every record an account object of its own. This points them back at the one live
// object, the sharing that save() counts on when it encodes the account once. The records are
// changed in place, and those that are null or carry no account are left out.
template <class T>
std::vector<IDataPtr> restamped(const std::vector<boost::shared_ptr<T> >& records, const CAccountInfoPtr& account) {
    std::vector<IDataPtr> out;
    for (const boost::shared_ptr<T>& r : records) {
        if (!r || !r->m_accountInfo) continue;
        r->m_accountInfo = account;
        out.push_back(r);
    }
    return out;
}

}  // namespace

// Collects the account's state into one document under its tag and hands it to the asynchronous
// writer. The lock is held to the end, because the records are encoded straight from the store.
// Which arrays are written depends on the broker type, and load() must make the same choices.
void SubAccount::save() {
    if (!m_data || !m_data->initialized() || !needSave()) return;
    CAccountData::Lock lock(m_data);
    const std::string key = getTag();
    const CAccountInfoPtr account = getAccountInfo();
    const int brokerType = brokerTypeOf(account);
    // Read in place from the store's sequence (the lock is held): no copy of every holding's pointer.
    const std::vector<IDataPtr>& positions = m_data->getRecordSequence(CPositionDetail::STORE_ID);
    boost::shared_ptr<CAccountDetail> detail;
    m_data->getTypedData(account->getKey(), detail);

    // Every record of the account points at its account object: encoded once, not per record.
    const recfield::SharedRecordEncoding sharedAccount(account.get());
    // The buffer starts at the last document's size plus an eighth, to avoid regrowing it: 8000
    // bytes last time reserves 9000, while 400 would give 450 and so is raised to 512.
    bson::BSONObjBuilder b(std::max(512, m_lastSaveBytes + m_lastSaveBytes / 8));
    appendRecordArray<CPositionDetail>(b, "positions", positions);
    // A credit account writes the field only when its detail really is a credit detail. Other
    // types always write it, with an empty object if there is no detail.
    if (brokerType == BROKER_TYPE_CREDIT) {
        boost::shared_ptr<CCreditAccountDetail> credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(detail);
        if (credit) b.append("account", credit->toBson());
    } else {
        b.append("account", detail ? detail->toBson() : bson::BSONObj());
    }
    b.append("tradeDate", m_data->getTradeDate());
    appendDealMap(b, m_deals);
    if (stockLike(brokerType)) appendRecordArray(b, "settlements", m_data->getVector(ZW_CStockSettlementDetail));
    if (brokerType == BROKER_TYPE_HGT) appendRecordArray(b, "settlements", m_data->getVector(ZW_CHGTSettlementDetail));
    if (brokerType == BROKER_TYPE_CREDIT) appendRecordArray(b, "compacts", getTypedVector<CStkCompacts>(*m_data));
    if (brokerType == BROKER_TYPE_FUTURE)
        appendRecordArray(b, "combinePositions", getTypedVector<CCombinePositionDetail>(*m_data));
    if (stockLike(brokerType) || brokerType == BROKER_TYPE_HGT)
        appendRecordArray(b, "orders", getTypedVector<COrderDetail>(*m_data));
    const bson::BSONObj doc = b.obj();
    // Kept only as the size estimate for the next save.
    m_lastSaveBytes = doc.objsize();
    persist::CPersistService::instance()->asyncWriteData(subaccount::TRADE_TABLE, key, doc, false);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "save subaccount %s pos size %d", account->toString().c_str(),
              static_cast<int>(positions.size()));
}

// Restores what save() wrote, then adds the repurchase records kept in documents of their own.
// Accounts that do not need saving skip the main document and the repurchase positions but still
// read their repurchase deals.
void SubAccount::load() {
    if (!m_data) return;
    if (needSave()) {
        const bson::BSONObj doc = persist::CPersistService::instance()->readData(subaccount::TRADE_TABLE, getTag());
        if (doc.objsize() <= EMPTY_DOCUMENT_SIZE) return;
        CAccountData::Lock lock(m_data);
        const CAccountInfoPtr account = getAccountInfo();
        const int brokerType = brokerTypeOf(account);
        const std::vector<boost::shared_ptr<CPositionDetail> > positions = readRecordArray<CPositionDetail>(doc, "positions");

        boost::shared_ptr<CAccountDetail> detail;
        bson::BSONElement accountField = doc.getField("account");
        if (accountField.type() == bson::Object) {
            if (brokerType == BROKER_TYPE_CREDIT) {
                boost::shared_ptr<CCreditAccountDetail> credit = boost::make_shared<CCreditAccountDetail>();
                if (credit->bsonValueFromObj(accountField.embeddedObject())) {
                    // The two quotas follow the current configuration, whatever the document says.
                    credit->m_dFinMaxQuota = m_config.m_dFinMaxQuota;
                    credit->m_dSloMaxQuota = m_config.m_dSloMaxQuota;
                    detail = credit;
                }
            } else {
                detail = boost::dynamic_pointer_cast<CAccountDetail>(
                    TypeManager::instance()->parse(accountField.embeddedObject()));
            }
        }

        // Emptied before the document's deals are read; the separately stored repurchase deals are
        // merged in at the end of the load, so that call has to stay after this one.
        m_deals.clear();
        for (const auto& entry : readDealMap(doc)) {
            boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(entry.second);
            if (deal) m_deals.insert(std::make_pair(entry.first, deal));
        }

        bson::BSONElement date = doc.getField("tradeDate");
        m_data->setTradeDate(date.type() == bson::String ? date.String() : std::string());

        if (detail && detail->m_accountInfo) {
            m_data->setData(detail);
            const double funds = m_config.m_dInitialFunds;
            // Runs only if the configured funds changed since the detail was saved. With funds
            // 900, previous balance 1000 and net adjustment 50, d is -150: the decrease grows by
            // 150 and the net adjustment becomes -100, so balance plus adjustment is 900 again.
            // Storing the new funds first keeps the next load from booking the same change twice.
            if (funds != detail->m_dInitFunds) {
                detail->m_dInitFunds = funds;
                const double d = funds - (detail->m_dPreBalance + detail->m_dNetAdjust);
                if (isPositive(d))
                    detail->m_dIncrease += d;
                else
                    detail->m_dDecrease += -d;
                detail->m_dNetAdjust += d;
            }
            detail->m_accountInfo = account;
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "load subaccount %s", detail->toString().c_str());
        }

        replaceRecords(*m_data, CPositionDetail::STORE_ID, restamped(positions, account));
        const std::vector<boost::shared_ptr<CCombinePositionDetail> > combined =
            readRecordArray<CCombinePositionDetail>(doc, "combinePositions");
        if (brokerType == BROKER_TYPE_FUTURE)
            replaceRecords(*m_data, CCombinePositionDetail::STORE_ID, restamped(combined, account));

        std::vector<IDataPtr> settlements, orders, compacts;
        bsonArrayFieldToIDatas(doc, "settlements", settlements);
        bsonArrayFieldToIDatas(doc, "orders", orders);
        // Both settlement types share one field name, so the broker type alone decides which store
        // type the records replace.
        if (stockLike(brokerType)) replaceRecords(*m_data, ZW_CStockSettlementDetail, settlements);
        if (brokerType == BROKER_TYPE_HGT) replaceRecords(*m_data, ZW_CHGTSettlementDetail, settlements);
        if (stockLike(brokerType) || brokerType == BROKER_TYPE_HGT) replaceRecords(*m_data, ZW_COrderDetail, orders);
        if (brokerType == BROKER_TYPE_CREDIT) {
            bsonArrayFieldToIDatas(doc, "compacts", compacts);
            replaceRecords(*m_data, ZW_CStkCompacts, compacts);
        }
    }
    // Needs the trade date set above, since the date is part of the keys it searches. The store
    // lock taken in the block has been released by now.
    loadRepurchaseDeal();
    if (needSave()) loadRepurchasePos();
}

// Writes one list per detail type, each under a key made of the type and the account tag. Unlike
// save(), it does not ask needSave().
void SubAccount::saveDetails() {
    if (!m_data || !m_data->initialized()) return;
    const std::string date = m_data->getTradeDate();
    const std::string accountKey = getTag();
    for (int type : subaccount::DETAIL_TYPES)
        DataHelper::asyncWriteVector(date, subaccount::detailsKey(type, accountKey), m_data->getVector(type));
}

}  // namespace zavodurez
