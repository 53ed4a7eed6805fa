#pragma once
// One row of the instruction table (CHpfCommandData): every cell of an instruction, derived on
// demand from a few members computed once; and the table's 19-column model. No widgets.
#include <memory>

#include "deskclient/HpfModel.h"
#include "recstore/records/COrderCommand.h"

namespace KQ {

using zavodurez::COrderCommandPtr;

// Columns of the instruction table.
enum ECommandColumn {
    CMD_COL_ID = 0,
    CMD_COL_PRODUCT = 1,
    CMD_COL_WORKFLOW = 2,
    CMD_COL_USER = 3,
    CMD_COL_STOP_LOSS = 4,
    CMD_COL_TYPE = 5,
    CMD_COL_OPERATION = 6,
    CMD_COL_DETAIL = 7,
    CMD_COL_PROGRESS = 8,
    CMD_COL_FROZEN = 9,
    CMD_COL_START = 10,
    CMD_COL_END = 11,
    CMD_COL_STATUS = 12,
    CMD_COL_BUTTONS = 13,
    CMD_COL_MESSAGE = 14,
    CMD_COL_TERMINAL = 15,
    CMD_COL_SOURCE = 16,
    CMD_COL_LIMIT = 17,
    CMD_COL_PRIORITY = 18,
    CMD_COLUMN_COUNT = 19,
};

// Progress display of the table.
enum EProgressMode { PROGRESS_VOLUME = 0, PROGRESS_AMOUNT = 1, PROGRESS_PERCENT = 2 };

// Rounded as the table rounds volumes: add 0.5 and truncate.
long long roundVolume(double v);
// A futures hedge pair (trader type 2, hedge type 2 or 3).
bool isFuturesHedgePair(const COrderCommandPtr& command);

class CHpfCommandData : public WQ::IBaseHpfTableData, public std::enable_shared_from_this<CHpfCommandData> {
public:
    explicit CHpfCommandData(const COrderCommandPtr& command);

    QString itemText(int column) const override;
    QString itemTextFromAll(int column) const override { return itemText(column); }
    int itemInt(int column) const override;
    double itemDouble(int column) const override;
    long long itemLonglong(int column) const override;
    QString itemColor(int column) const override;
    QString key() const override { return m_key; }

    QString getProgressStrByStatus() const;
    const COrderCommandPtr& command() const { return m_command; }
    void setDisplayMode(int mode) { m_displayMode = mode; }
    int displayMode() const { return m_displayMode; }
    void refreshProgress() { m_progressText = getProgressStrByStatus(); }
    QString descriptionText() const { return m_descriptionText; }
    QString frozenText() const;

private:
    QString describe(const zavodurez::CAccountInfoPtr& account, int operationType, long long volume,
                     const QString& priceText, const std::string& market, const std::string& code,
                     const std::string& name, int hedgeFlag, double amount) const;
    QString amountText() const;

    int m_displayMode = PROGRESS_VOLUME;
    double m_dealt = 0;
    double m_secondDealt = 0;
    double m_frozen = 0;
    long long m_target = 0;
    long long m_secondTarget = 0;
    int m_terminalType = 2;
    int m_lastOperation = -1;
    QString m_descriptionText;
    QString m_progressText;
    int m_priority = 1;
    COrderCommandPtr m_command;
    QString m_key;
};
typedef std::shared_ptr<CHpfCommandData> CHpfCommandDataPtr;

class CHpfCommandDataModel : public WQ::IBaseHpfTableModel {
public:
    CHpfCommandDataModel() : WQ::IBaseHpfTableModel(true) {}
    int columnCount() const override { return CMD_COLUMN_COUNT; }
    QString headerText(int column) const override;
    int itemType(int column) const override;
    QString rowBackgroundColor(int row) const override;

    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }

protected:
    void _addData(const WQ::HpfDataPtr& row) override;
    void _updateData(const WQ::HpfDataPtr& row) override;

private:
    void adopt(const WQ::HpfDataPtr& row);
    int m_displayMode = PROGRESS_VOLUME;
};

}  // namespace KQ
