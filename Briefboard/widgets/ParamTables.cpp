#include "Briefboard/widgets/ParamTables.h"

#include "Briefboard/data/ParamCells.h"
#include "deskclient/DisplayTexts.h"
#include "recstore/records/CFutureHedgeParamPair.h"

namespace KQ {

using namespace zavodurez;

namespace {
enum { HEDGE_COL_ID = 0, HEDGE_COL_ACCOUNT1, HEDGE_COL_CONTRACT1, HEDGE_COL_ACCOUNT2, HEDGE_COL_CONTRACT2, HEDGE_COL_RULE };
const int kHedgeRowHeight = 132;
const int kCellAlignment = 0x3000;
const int kParamTableKind = 0;
const int kHedgeTableKind = 1;

QString legText(const CFutureHedgeLegPtr& leg) {
    if (!leg) return QString();
    return operationToString(leg->m_eOperationType) + " " + QString::number(leg->m_nNum) + " " +
           yvPriceTypeToString(leg->m_ePriceType);
}

QString ruleText(const QString& first, const QString& second, const CFutureHedgeParamPtr& rule) {
    if (!rule) return QString();
    return first + ": " + legText(rule->m_leg1) + "\n" + second + ": " + legText(rule->m_leg2) + "  " +
           hedgeFlagToString(rule->m_nHedgeFlag);
}
}  // namespace

CBaseParamTable::CBaseParamTable(QWidget* parent) : WQ::COddEvenRowTable(kParamTableKind, parent) {
    setColumns(paramColumnHeaders());
    setFlag(flag() & ~FLAG_SORTABLE);
}

void CBaseParamTable::setCommand(const COrderCommandPtr& command) {
    clear();
    if (!command) return;
    setRowCount(static_cast<int>(command->m_stockParams.size()));
    for (int row = 0; row < rowCount(); ++row) {
        const std::vector<ParamCell> cells = paramRowCells(command->m_stockParams[row]);
        for (int col = 0; col < static_cast<int>(cells.size()); ++col) {
            const ParamCell& c = cells[col];
            switch (c.kind) {
            case ParamCell::TEXT: setItemText(row, col, c.text, true); break;
            case ParamCell::INT: setItemInt(row, col, c.intValue, true); break;
            case ParamCell::DOUBLE: setItemDouble(row, col, c.doubleValue, c.decimals, c.flags, true); break;
            case ParamCell::PRICE: setItemPriceDouble(row, col, c.doubleValue, c.tick, true); break;
            case ParamCell::EMPTY: break;
            }
        }
    }
    adjustColumnWidth();
}

CFutureHedgeParamTable::CFutureHedgeParamTable(QWidget* parent) : WQ::COddEvenRowTable(kHedgeTableKind, parent) {
    setColumns({QString::fromUtf8("指令"), QString::fromUtf8("账号①"), QString::fromUtf8("合约①"),
                QString::fromUtf8("账号②"), QString::fromUtf8("合约②"), QString::fromUtf8("规则")});
    const int widths[] = {50, 150, 150, 150, 150, 240};
    for (int c = 0; c < 6; ++c) setColumnWidth(c, widths[c]);
    setFlag(flag() & ~FLAG_SORTABLE);
    setItemHeight(kHedgeRowHeight);
}

void CFutureHedgeParamTable::setCommand(const COrderCommandPtr& command) {
    clear();
    if (!command) return;
    const int row = appendRow();
    setItemInt(row, HEDGE_COL_ID, command->m_nID, true);
    CFutureHedgeParamPair pair;
    pair.bsonValueFromObj(command->m_hedgeParam);
    const CFutureHedgeLegPtr leg1 = pair.m_rule1 ? pair.m_rule1->m_leg1 : CFutureHedgeLegPtr();
    const CFutureHedgeLegPtr leg2 = pair.m_rule1 ? pair.m_rule1->m_leg2 : CFutureHedgeLegPtr();
    const std::string contract1 = leg1 ? leg1->m_strInstrumentKey : std::string();
    const std::string contract2 = leg2 ? leg2->m_strInstrumentKey : std::string();

    auto* account1 = new CFutureHedgeAccountWidget(this);
    account1->setAccount(pair.m_strAccountId1);
    auto* instrument1 = new CFutureHedgeInstrumentWidget(this);
    instrument1->setInstrument(contract1);
    instrument1->setAccount(pair.m_strAccountId1);
    instrument1->setPriority(pair.m_bPriority1);
    auto* account2 = new CFutureHedgeAccountWidget(this);
    account2->setAccount(pair.m_strAccountId2);
    auto* instrument2 = new CFutureHedgeInstrumentWidget(this);
    instrument2->setInstrument(contract2);
    instrument2->setAccount(pair.m_strAccountId2);
    instrument2->setPriority(!pair.m_bPriority1);
    auto* rules = new CFutureHedgeRulePairWidget(this);
    rules->setInstrument1(contract1);
    rules->setInstrument2(contract2);
    rules->setRule1(pair.m_rule1);
    rules->setRule2(pair.m_rule2);
    rules->setEnableReverse(pair.m_bEnableReverse);
    rules->setParamEditable(false);
    QWidget* cells[] = {account1, instrument1, account2, instrument2, rules};
    for (int i = 0; i < 5; ++i) {
        cells[i]->setEnabled(false);
        setItemWidget(row, HEDGE_COL_ACCOUNT1 + i, cells[i], kCellAlignment, true);
    }
}

void CFutureHedgeAccountWidget::setAccount(const std::string& accountId) { setText(QString::fromStdString(accountId)); }

void CFutureHedgeInstrumentWidget::setInstrument(const std::string& key) {
    m_instrument = QString::fromStdString(key);
    refresh();
}

void CFutureHedgeInstrumentWidget::setAccount(const std::string& accountId) {
    m_account = QString::fromStdString(accountId);
    refresh();
}

void CFutureHedgeInstrumentWidget::setPriority(bool first) {
    m_priority = first;
    refresh();
}

void CFutureHedgeInstrumentWidget::refresh() {
    setText(m_instrument + (m_priority ? QString::fromUtf8("\n(优先)") : QString()));
}

void CFutureHedgeRulePairWidget::refresh() {
    QString text = ruleText(m_instrument1, m_instrument2, m_rule1);
    if (m_rule2) text += "\n" + ruleText(m_instrument1, m_instrument2, m_rule2);
    if (m_reverse) text += QString::fromUtf8("\n允许反向");
    setText(text);
}

}  // namespace KQ
