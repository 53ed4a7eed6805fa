#pragma once
// The "指令明细" table (one row per parameter, 35 columns) and the futures hedge pair table.
#include "deskclient/Controls.h"
#include "deskclient/NormalTable.h"
#include "recstore/records/CFutureHedgeParam.h"
#include "recstore/records/COrderCommand.h"

namespace KQ {

class CBaseParamTable : public WQ::COddEvenRowTable {
    Q_OBJECT
public:
    explicit CBaseParamTable(QWidget* parent);
    void setCommand(const zavodurez::COrderCommandPtr& command);
};

class CFutureHedgeParamTable : public WQ::COddEvenRowTable {
    Q_OBJECT
public:
    explicit CFutureHedgeParamTable(QWidget* parent);
    void setCommand(const zavodurez::COrderCommandPtr& command);
};

// Read-only displays of one leg's account, one leg's contract and the pair's two rules.
class CFutureHedgeAccountWidget : public QLabel {
    Q_OBJECT
public:
    explicit CFutureHedgeAccountWidget(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }
    void setAccount(const std::string& accountId);
};

class CFutureHedgeInstrumentWidget : public QLabel {
    Q_OBJECT
public:
    explicit CFutureHedgeInstrumentWidget(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }
    void setInstrument(const std::string& instrumentKey);
    void setAccount(const std::string& accountId);
    void setPriority(bool first);

private:
    void refresh();
    QString m_instrument;
    QString m_account;
    bool m_priority = false;
};

class CFutureHedgeRulePairWidget : public QLabel {
    Q_OBJECT
public:
    explicit CFutureHedgeRulePairWidget(QWidget* parent) : QLabel(parent) { setWordWrap(true); }
    void setInstrument1(const std::string& key) { m_instrument1 = QString::fromStdString(key); refresh(); }
    void setInstrument2(const std::string& key) { m_instrument2 = QString::fromStdString(key); refresh(); }
    void setRule1(const zavodurez::CFutureHedgeParamPtr& rule) { m_rule1 = rule; refresh(); }
    void setRule2(const zavodurez::CFutureHedgeParamPtr& rule) { m_rule2 = rule; refresh(); }
    void setEnableReverse(bool on) { m_reverse = on; refresh(); }
    void setParamEditable(bool editable) { setEnabled(editable); }

private:
    void refresh();
    QString m_instrument1;
    QString m_instrument2;
    zavodurez::CFutureHedgeParamPtr m_rule1;
    zavodurez::CFutureHedgeParamPtr m_rule2;
    bool m_reverse = false;
};

}  // namespace KQ
