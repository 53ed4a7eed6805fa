#pragma once
// The execution progress of an instruction: one row per account, instrument and operation with
// its task numbers, traded amount, unfilled volume and broker orders; the progress bars; the
// unfilled lines the copy and re-order buttons hand on; and the code classes of the panel.
// Reads the record stores through their instrument indexes. No widgets.
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "deskclient/HpfModel.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CStockInfo.h"

namespace KQ {

using zavodurez::COrderCommandPtr;

// "SH", "SZ" or "" by the code's prefix.
std::string getMarketByCode(const std::string& code);
bool isAShareCode(const std::string& market, const std::string& code);
bool isBShareCode(const std::string& market, const std::string& code);

enum EProgressColumn {
    PROGRESS_COL_GROUP = 0,
    PROGRESS_COL_TASK = 1,
    PROGRESS_COL_CODE = 2,
    PROGRESS_COL_NAME = 3,
    PROGRESS_COL_ACCOUNT = 4,
    PROGRESS_COL_OPERATION = 5,
    PROGRESS_COL_AMOUNT = 6,
    PROGRESS_COL_BAR = 7,
    PROGRESS_COL_UNFILLED = 8,
    PROGRESS_COL_ORDERS = 9,
    PROGRESS_COLUMN_COUNT = 10,
};

class CCommandProgressTableData : public WQ::IBaseHpfTableData {
public:
    zavodurez::CStockInfo stock;
    QString accountText;
    int operation = 0;
    double tradedAmount = 0;
    int volume = 0;
    int dealtVolume = 0;
    int groupId = 0;
    int taskId = 0;
    int orderCount = 0;

    QString itemText(int column) const override;
    QString itemTextFromAll(int column) const override { return itemText(column); }
    int itemInt(int column) const override;
    double itemDouble(int column) const override;
    long long itemLonglong(int) const override { return 0; }
    QString itemColor(int column) const override;
    QString key() const override;
};
typedef std::shared_ptr<CCommandProgressTableData> ProgressRowPtr;

QString progressRowKey(const QString& accountText, const zavodurez::CStockInfo& stock, int operation);

class CCommandProgressTableModel : public WQ::IBaseHpfTableModel {
public:
    CCommandProgressTableModel() : WQ::IBaseHpfTableModel(true) {}
    int columnCount() const override { return PROGRESS_COLUMN_COUNT; }
    QString headerText(int column) const override;
    int itemType(int column) const override;
};

// A bar of the progress column.
struct ProgressBar {
    QString key;
    long long volume;
    long long dealt;
};

// Brings the model's rows up to the instruction (rows are added or refreshed, never removed)
// and gives the bars to draw. `shareUnit` is the user's share-unit switch.
std::vector<ProgressBar> updateProgressRows(CCommandProgressTableModel& model, const COrderCommandPtr& command,
                                            bool shareUnit);
// The row's traded amount and its orders (count, last task numbers) from the account's store:
// deals and orders of the instrument carrying the instruction's id and the row's operation.
void updateDealAmount(const std::string& accountKey, const COrderCommandPtr& command, CCommandProgressTableData& row);
void updateOrderCount(const std::string& accountKey, const COrderCommandPtr& command, CCommandProgressTableData& row);

// "code\tname\tunfilled" per parameter the exchange client knows (unfilled at least 0).
QStringList unfilledLines(const COrderCommandPtr& command);
// The instruction's orders its tasks placed that the broker still reports working.
int workingOrderCount(const COrderCommandPtr& command);
// The re-order button shows for a basket table on a cancelled or ended instruction.
bool showsReorder(int tableTraderType, bool hasTraderType, const COrderCommandPtr& command);

}  // namespace KQ
