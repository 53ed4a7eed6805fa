#pragma once
// The dockable panel base of the trading client: a panel id and number, the trader types it
// supports, the current trader type, and the operations the client drives it with.
#include <QString>

#include "deskclient/Plinthui.h"

namespace WQ {

class IDockableWidget : public CPlinthui {
    Q_OBJECT
public:
    IDockableWidget(bool flag, const QString& panelId, int panelNumber, int supportedTraderTypes, QWidget* parent)
        : CPlinthui(panelId, flag, parent), m_panelId(panelId), m_panelNumber(panelNumber),
          m_supported(supportedTraderTypes) {}

    virtual void setParam(const QString& text) = 0;
    virtual QString param() const = 0;
    virtual void loadAccountGroupSettings() {}
    virtual void refreshAccounts() {}
    virtual void clear() {}
    virtual void onTimer(int flags) {}
    virtual void setTradeType(int traderType) { m_traderType = traderType; }
    int tradeType() const { return m_traderType; }
    QString panelId() const { return m_panelId; }
    int panelNumber() const { return m_panelNumber; }
    int supportedTraderTypes() const { return m_supported; }

private:
    QString m_panelId;
    int m_panelNumber;
    int m_supported;
    int m_traderType = 0;
};

}  // namespace WQ

namespace KQ {

class ITradeDockableWidget : public WQ::IDockableWidget {
    Q_OBJECT
public:
    using WQ::IDockableWidget::IDockableWidget;
};

}  // namespace KQ
