/*
 * Shows the fair-trade table, splits the entered total over its rows and places the shares as
 * tasks. Service callbacks only emit signals, and the connected slots change the kept instructions
 * and rows. A change of instructions or filters runs the whole chain of rebuild, split and step,
 * while a new total only splits again. Placing reads the shares back from the row model. A guard
 * shared with the callbacks lets the panel go away while services still hold them.
 */
#include "Evenhand/widgets/FairTradePanel.h"

#include <limits>
#include <mutex>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Evenhand/data/FairFeed.h"
#include "deskclient/PanelLog.h"
#include "deskclient/Skinbank.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"

namespace KQ {

using namespace zavodurez;
using WQ::CSkinbank;

namespace {

// Every trader type bit (0 to 8).
const int kSupportedTraderTypes = 0x1ff;
const int kAnchor = 3;
const int kPriceDecimals = 3;
const int kValueDecimals = 3;
// Debug-console category of the task trace.
const int kTaskTraceCategory = 33;
const char* const kShareUnit = "股";
const char* const kStatFont = "fnt_table_number_default";
// Indexed by EPriceCompare, so the order must follow that enum.
const char* const kCompareCaptions[] = {">", ">=", "<", "<="};

// Null while there is no core, so callers check the result before using it.
DataCenterPtr dataCenter() {
    DealcorePtr core = Dealcore::instance();
    return core ? core->getDataCenter() : DataCenterPtr();
}

CInstrumentDetailPtr detailOf(const std::string& key) {
    return CExchangeClient::instance()->getCodeInfo(QString::fromStdString(key));
}

}  // namespace

// The panel as the service callbacks see it: null once the panel is gone.
struct CFairTradePanel::Guard {
    // Held for the whole of a callback, so the destructor waits for one that is running before it
    // clears panel.
    std::mutex mutex;
    CFairTradePanel* panel;
    explicit Guard(CFairTradePanel* p) : panel(p) {}
};

// The widgets and the table model are set up before any instruction is offered, since handling one
// reads the selectors and writes the statistics row.
CFairTradePanel::CFairTradePanel(int id, QWidget* parent)
    : ITradeDockableWidget(false, QStringLiteral("ftd"), id, kSupportedTraderTypes, parent), m_rows(&detailOf),
      m_user(getUserConfig()->userName.toLocal8Bit().toStdString()), m_guard(std::make_shared<Guard>(this)) {
    // Qt carries custom types through queued connections only if they are registered, so this
    // stands before the connects.
    registerClientMetaTypes();
    QPalette look = palette();
    look.setColor(QPalette::Window, CSkinbank::getColor("clr_table_background2"));
    look.setColor(QPalette::WindowText, CSkinbank::getColor("clr_default"));
    setPalette(look);
    setAutoFillBackground(true);
    createUi();
    initTable();
    connect(this, &CFairTradePanel::sigCommand, this, &CFairTradePanel::updateCommandStatus);
    connect(this, &CFairTradePanel::reloadParams, this, &CFairTradePanel::filterAndSplit);
    connect(CFrontdesk::instance(), &CFrontdesk::sigRefreshProduct, this, &CFairTradePanel::onPushProduct);
    connect(this, &CFairTradePanel::sigTaskDetail, this, &CFairTradePanel::slotTaskDetail);

    FairTradeManagerPtr manager = FairTradeManager::instance();
    const std::vector<COrderCommandPtr> commands = manager->getAllCommands();
    // The callbacks hold the guard weakly and never the panel itself: a late call finds the guard
    // expired or its panel null, and returns.
    std::weak_ptr<Guard> guard = m_guard;
    m_callback = manager->registerCallBackFunc([guard](const COrderCommandPtr& command) {
        std::shared_ptr<Guard> g = guard.lock();
        if (!g) return;
        std::lock_guard<std::mutex> lock(g->mutex);
        if (g->panel) g->panel->updateCommand(command);
    });
    for (const COrderCommandPtr& command : commands) updateCommandStatus(command);
    // When nothing was kept, no call above has to have filled the table, so the statistics and the
    // step are set here.
    if (m_commands.empty()) filterAndSplit();

    DataCenterPtr center = dataCenter();
    if (center) {
        m_taskSubscription = center->subscribe("", CTaskDetail::TYPE_ID, "", [guard](const IDataPtr& record) {
            std::shared_ptr<Guard> g = guard.lock();
            if (!g) return;
            std::lock_guard<std::mutex> lock(g->mutex);
            if (g->panel) g->panel->onTaskDetail(record);
        });
    }
}

CFairTradePanel::~CFairTradePanel() {
    {
        // The lock covers only the clearing and is released before unregistering, so a callback
        // waiting for the mutex can go on, see null and leave.
        std::lock_guard<std::mutex> lock(m_guard->mutex);
        m_guard->panel = nullptr;
    }
    FairTradeManager::instance()->unregisterCallBackFunc(m_callback);
    m_taskSubscription.reset();
    // The model is part of m_rows and is destroyed with the members, while the table is a child
    // widget that lives until the base destructor. It has to let go of the model first.
    m_table->setDataModel(nullptr);
}

void CFairTradePanel::createUi() {
    WQ::CWidgetList* outer = new WQ::CWidgetList(Qt::Vertical, this, 0, 0, 0, 0, 0);
    WQ::CAutoExpandToolBar* toolbar = new WQ::CAutoExpandToolBar("kq_img_op_hedge_type_bg", 2, 8, 2, 8, outer, -1);
    toolbar->setMinimumHeight(25);
    m_priceCaption = new WQ::CSimpleTextWidget(QString::fromUtf8("交易价格"), "clr_default", "fnt_default", toolbar);
    toolbar->addToolItem(m_priceCaption);
    m_priceCompare = new WQ::CComboPushButton("kq_img_combo_btn_small_nonormal", 0, 10, 24, 3, 20, toolbar);
    m_priceCompare->resize(CSkinbank::getSize("kq_siz_op_accounts_item_width"),
                           CSkinbank::getSize("kq_siz_account_btn_height"));
    // The item ids are the EPriceCompare values, and currentFilter passes the current index on as
    // the comparison.
    for (int i = fair::PRICE_GREATER; i <= fair::PRICE_LESS_EQUAL; ++i)
        m_priceCompare->addItem(i, QString::fromUtf8(kCompareCaptions[i]), false, true, nullptr);
    m_priceCompare->setCurrentItem(fair::PRICE_GREATER);
    m_priceCompare->setFixedSize(30, 22);
    toolbar->addToolItem(m_priceCompare);
    m_priceValue = new WQ::CLineEdit(ID_PRICE_VALUE, toolbar);
    m_priceValue->setDoubleValidator(0, std::numeric_limits<double>::max(), kPriceDecimals);
    m_priceValue->setText("0");
    m_priceValue->setFixedWidth(100);
    toolbar->addToolItem(m_priceValue);
    toolbar->addSeparator();
    toolbar->addToolItem(new WQ::CSimpleTextWidget(QString::fromUtf8("股票名称"), "clr_default", "fnt_default", toolbar));
    // Keeps combo changes caused by filling the selectors from starting a rebuild; reloadData uses
    // the same flag.
    m_updating = true;
    m_names = new WQ::CComboBox(ID_NAMES, toolbar);
    m_names->setReadOnlyEdit();
    m_names->setMinimumWidth(100);
    m_names->addItem(QString::fromUtf8(fair::ALL_NAMES));
    toolbar->addToolItem(m_names);
    toolbar->addSeparator();
    m_direction = new WQ::CComboBox(ID_DIRECTION, toolbar);
    m_direction->setReadOnlyEdit();
    m_direction->setMinimumWidth(100);
    // These texts are also the filter values: a row passes only if its operation's display text
    // equals the selected one.
    m_direction->addItem(QString::fromUtf8(fair::BUY_TEXT));
    m_direction->addItem(QString::fromUtf8(fair::SELL_TEXT));
    toolbar->addToolItem(m_direction);
    m_updating = false;
    outer->addFixedWidget(toolbar, kAnchor);

    // The table hands over its column filters here, and each new set leads to a full rebuild.
    m_table = new CFairTradeTable(ID_TABLE, [this](const WQ::ColumnFilterMap& filters) { filterAccountData(filters); },
                                  outer);
    outer->addStretchWidget(m_table, 1, kAnchor);

    WQ::CWidgetList* bottom = new WQ::CWidgetList(Qt::Horizontal, outer, 4, 4, 4, 4, 8);
    bottom->setMinimumHeight(40);
    m_total = new WQ::CParameterCell(ID_TOTAL, QString::fromUtf8("本次总量"), bottom);
    m_total->setMinimumWidth(200);
    // The starting step is replaced by calcParamMinCount as soon as rows have been built.
    m_total->setIntValidator(QString::fromUtf8(kShareUnit), 0, TOTAL_MAX, TOTAL_INITIAL);
    m_total->setSpin(QString::fromUtf8(kShareUnit), TOTAL_INITIAL);
    m_total->setValue(TOTAL_INITIAL);
    bottom->addFixedWidget(m_total, kAnchor);
    m_order = new WQ::COpButton(ID_ORDER, QString::fromUtf8("下单"), bottom);
    m_order->setFontKeys("kq_fnt_operation_btn_text_option", "kq_fnt_operation_btn_text_price",
                         "kq_fnt_operation_btn_text_volume");
    bottom->addFixedWidget(m_order, kAnchor);
    bottom->addStretchWidget(new QWidget(bottom), 1, kAnchor);
    outer->addFixedWidget(bottom, kAnchor);
    setInnerStretchWidget(outer, 0, 0, 0, 0);
    // Must stay last: until it is set, handleEvent ignores the controls, some of which don't exist
    // yet when the first events arrive.
    m_ready = true;
}

void CFairTradePanel::initTable() { m_table->setDataModel(&m_rows.model()); }

void CFairTradePanel::setParam(const QString& text) {
    if (!m_table) return;
    m_table->loadConfigStr(text);
    m_table->adjustColumnWidth();
}

QString CFairTradePanel::param() const { return m_table ? m_table->saveConfigStr() : QString(); }

// Only logs; the rows and instructions are dropped by doClear.
void CFairTradePanel::clear() {
    PANEL_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CFairTradePanel::clear", std::string());
}

bool CFairTradePanel::handleEvent(int event, int first, int second, const QString& text, void* data) {
    // The controls report their first values while they are being built.
    const bool ready = m_ready;
    switch (event) {
    case WQ::UI_EVENT_CLICKED:
        if (!ready) return true;
        if (second == 0) filterAndSplit();
        else if (first == ID_ORDER) doOperation();
        return true;
    case WQ::UI_EVENT_COMBO_CHANGED:
        // m_updating is checked because reloadData adds names to the selector, and the change
        // event from that would start a second rebuild inside the first.
        if ((first == ID_NAMES || first == ID_DIRECTION) && ready && !m_updating) filterAndSplit();
        return true;
    case WQ::UI_EVENT_EDIT_CHANGED:
        if (first == ID_PRICE_VALUE && ready) filterAndSplit();
        return true;
    case WQ::UI_EVENT_VALUE_CHANGED:
    case WQ::UI_EVENT_VALUE_EDITED:
        // The total has no influence on which rows are shown, so a split is enough.
        if (first == ID_TOTAL && ready) calcSplitCount();
        return true;
    default:
        return ITradeDockableWidget::handleEvent(event, first, second, text, data);
    }
}

// --- the feed ---

void CFairTradePanel::updateCommand(const COrderCommandPtr& command) {
    // Whether it is kept is decided on the GUI thread, where the kept instructions live.
    if (command) Q_EMIT sigCommand(command);
}

// Decides for one pushed instruction whether it is kept. One that is no longer eligible is taken
// out, and a repeated push of the same id replaces the stored one instead of adding a second.
void CFairTradePanel::updateCommandStatus(COrderCommandPtr command) {
    if (!command) return;
    // True for everything that isn't a credit instruction, so it restricts only those.
    const bool subjects = isStkSubjects(command);
    if (!fair::isEligible(*command, subjects)) {
        // erase returns 0 for an instruction that was not kept, so pushes that don't concern this
        // panel cause no rebuild.
        if (m_commands.erase(command->m_nID)) Q_EMIT reloadParams();
        return;
    }
    const CUserConfig& user = *getUserConfig();
    CProductPtr product = user.getProductByID(command->m_nProductID);
    // Only a product that is found and has the flag off stops the instruction here; an unknown
    // product does not.
    if (product && !product->m_bFairTrade) {
        PANEL_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CFairTradePanel::updateCommandStatus",
                      boost::format("[Product FairTrade|%1%] hide command: .") % product->m_bFairTrade);
        return;
    }
    // The panel's user must be the last one on the instruction and an operator in its flow, and
    // the server must not be running it.
    if (!fair::isHandledBy(*command, m_user) || !user.isOperatorInFlow(command->m_nWorkFlowID) ||
        command->m_bServerRun || !subjects)
        return;
    m_commands[command->m_nID] = command;
    filterAndSplit();
}

bool CFairTradePanel::isStkSubjects(const COrderCommandPtr& command) const {
    std::vector<CAccountInfoPtr> accounts;
    // All configured accounts are passed on; the check itself picks out the credit accounts.
    for (const auto& entry : getUserConfig()->accounts) accounts.push_back(entry.second);
    fair::CreditLookups lookups;
    lookups.detail = &detailOf;
    lookups.store = [](const std::string& key) {
        DataCenterPtr center = dataCenter();
        return center ? center->getAccount(key) : CAccountDataPtr();
    };
    return fair::isStkSubjects(command, accounts, lookups);
}

void CFairTradePanel::onPushProduct(const CProductPtr&) {
    // The cached instrument details go too, so the instructions offered again below build their
    // rows from fresh lookups.
    doClear();
    for (const COrderCommandPtr& command : FairTradeManager::instance()->getAllCommands())
        updateCommandStatus(command);
    // updateCommandStatus rebuilds only when it keeps or removes something, so with nothing kept
    // the emptied table still needs its totals and step refreshed.
    if (m_commands.empty()) filterAndSplit();
}

void CFairTradePanel::doClear() {
    // The column filters in m_filters stay and apply to the next rebuild.
    m_commands.clear();
    m_rows.clear();
}

// Takes rows out without splitting again: the remaining rows keep their shares and only the totals
// change.
void CFairTradePanel::filterByTable(const WQ::ColumnFilterMap& filters) {
    m_rows.removeFailing(filters);
    updateStatData();
}

// A parameter without a shown row also gives 0, the index of the first row.
int CFairTradePanel::rowIndexByParam(const CCodeOrderParam& param) const {
    fair::FairRowPtr row = m_rows.findParam(param);
    const int index = row ? m_rows.model().rowIndexOfKey(row->key()) : -1;
    return index < 0 ? 0 : index;
}

// --- rows and split ---

fair::RowFilter CFairTradePanel::currentFilter() const {
    fair::RowFilter filter;
    filter.name = m_names->currentText();
    filter.direction = m_direction->currentText();
    // The last filters received from the table, so a rebuild caused by a push or another selector
    // still honours them.
    filter.columns = m_filters;
    filter.compare = m_priceCompare->currentIndex();
    filter.value = m_priceValue->doubleValue();
    return filter;
}

void CFairTradePanel::filterAccountData(const WQ::ColumnFilterMap& filters) {
    m_filters = filters;
    filterAndSplit();
}

// The order matters: the split works on the rows just rebuilt, and the step depends on the units
// of the shown rows and the details cached while building them.
void CFairTradePanel::filterAndSplit() {
    reloadData();
    calcSplitCount();
    calcParamMinCount();
}

void CFairTradePanel::reloadData() {
    m_updating = true;
    // Only names met for the first time come back, so the selector grows and names whose rows have
    // gone stay selectable.
    const std::vector<QString> names = m_rows.rebuild(m_commands, currentFilter());
    for (const QString& name : names)
        if (m_names->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) m_names->insertItem(0, name);
    for (const fair::FairRowPtr& row : m_rows.shown()) {
        const CCodeOrderParam& p = *row->param();
        // Such a row shows a rest of 0, because restOf never goes below it; the log keeps the
        // figures behind that.
        if (p.m_nNum < p.m_dFrozenNum)
            PANEL_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CFairTradePanel::updateSpecialRow",
                          boost::format("CFairTradePanel::updateSpecialRow target =  %1% frozen = %2%.") % p.m_nNum %
                              p.m_dFrozenNum);
    }
    m_updating = false;
    // New names are the only case in which the columns are measured again.
    if (!names.empty()) m_table->adjustColumnWidth();
}

void CFairTradePanel::calcSplitCount() {
    // When selling, a row that gets its whole rest keeps it uncut, so an odd remainder can be
    // sold: a rest of 250 with unit 100 stays 250, where buying would give 200.
    m_rows.split(m_total->value(), m_direction->currentText() == QString::fromUtf8(fair::SELL_TEXT));
    updateStatData();
}

void CFairTradePanel::updateStatData() {
    // Summed over the shown rows only, so this has to follow each change to the rows, their shares
    // or their shown rests.
    const fair::SplitStats sums = m_rows.stats();
    m_table->setStatisticsText(fair::COL_TARGET, QString::number(sums.target), kStatFont);
    m_table->setStatisticsText(fair::COL_REST, QString::number(sums.rest), kStatFont);
    m_table->setStatisticsText(fair::COL_SHARE, QString::number(sums.share), kStatFont);
    m_table->setStatisticsText(fair::COL_VALUE, QString::number(sums.value, 'f', kValueDecimals), kStatFont);
}

// Sets the validator and the spin buttons to the same step. If all shown instruments trade in
// units of 100 the total moves by 100; with mixed units it moves by 1.
void CFairTradePanel::calcParamMinCount() {
    const int step = m_rows.step(m_names->currentText());
    m_total->setIntValidator(QString::fromUtf8(kShareUnit), 0, TOTAL_MAX, step);
    m_total->setSpin(QString::fromUtf8(kShareUnit), step);
}

// --- placing ---

void CFairTradePanel::fillStockParams(const COrderCommandPtr& command, CCodeOrderParamVec& out) const {
    for (size_t i = 0; i < command->m_stockParams.size(); ++i) {
        const CCodeOrderParamPtr& param = command->m_stockParams[i];
        if (!param) continue;
        // The key is formed as in rebuild, from the instruction id and the place in the full
        // parameter list. A parameter that was filtered out has no row and is not ordered.
        auto row = std::dynamic_pointer_cast<fair::FairRow>(
            m_rows.model().getDataByKey(fair::rowKeyOf(command->m_nID, i)));
        // A share of 0 would be a task that can never trade.
        if (!row || row->share() <= 0) continue;
        // The order quantity goes into a copy, so the kept instruction keeps its full target and
        // later splits still start from that.
        CCodeOrderParamPtr order = boost::dynamic_pointer_cast<CCodeOrderParam>(param->copy());
        order->m_nNum = static_cast<int>(row->share());
        out.push_back(order);
    }
}

void CFairTradePanel::doOperation() {
    // Checked before anything is collected, so other roles get only the message.
    if (getUserConfig()->roleCode != ROLE_200) {
        showResult(QString::fromUtf8("当前角色不能下单"));
        return;
    }
    // The shares as shown when the user asked: placing refiles the instructions, whose pushes
    // split again and may change the kept ones under this loop.
    std::vector<std::pair<COrderCommandPtr, CCodeOrderParamVec> > orders;
    // Collects from every kept instruction, so one click can place tasks for several; those
    // without a positive share drop out here.
    for (const auto& entry : m_commands) {
        CCodeOrderParamVec params;
        fillStockParams(entry.second, params);
        if (!params.empty()) orders.emplace_back(entry.second, params);  // an empty list is not sent
    }
    // Gathers one or more lines that name the instruction, shown together in a single tip after
    // the loop.
    QStringList results;
    for (const auto& order : orders) {
        const COrderCommandPtr& command = order.first;
        const CCodeOrderParamVec& params = order.second;
        const QString head = QString::fromUtf8("指令%1: ").arg(command->m_nID);
        if (!CFrontdesk::instance()->confirmTask(this, params, false)) {
            results << head + QString::fromUtf8("已取消");
            // Declining one instruction doesn't stop the others.
            continue;
        }
        bool answered = false;
        const bool placed = CFrontdesk::instance()->placeTasks(
            command->m_eTradeType, ZW_HEDGE_NONE, command, params, STOP_LOSS_NONE, false, std::string(),
            [&](bool, const QString& message) {
                answered = true;
                results << head + message;
            },
            -1);
        // Used when no message came through the callback, so the user still sees an outcome for
        // this instruction.
        if (!answered) results << head + (placed ? QString::fromUtf8("已下单") : QString::fromUtf8("下单失败"));
    }
    // No results means that no kept instruction had a share to place.
    showResult(results.isEmpty() ? QString::fromUtf8("没有可下单的分配量") : results.join("\n"));
}

void CFairTradePanel::showResult(const QString& text) { WQ::CMessageTip::showTip(m_order, Qt::AlignTop, text, 0, 0); }

// --- task progress ---

void CFairTradePanel::onTaskDetail(const IDataPtr& record) {
    if (::utils::logCenter()->conLogEnabled(kTaskTraceCategory)) ::utils::yvDebugNew("KQ::CFairTradePanel::onTaskDetail");
    // Records of another type give null and are ignored.
    CTaskDetailPtr task = boost::dynamic_pointer_cast<CTaskDetail>(record);
    if (!task) return;
    CTaskDetailPtr copy;
    {
        // The record is shared with the data center, so it is read and copied under its lock;
        // everything after this block uses the copy. Testing the tag first avoids copying tasks of
        // other trader types.
        IData::Lock lock(record);
        if (!task->m_zwTag || task->m_zwTag->m_eTraderType != TRADER_TYPE_STOCK) return;
        copy = boost::dynamic_pointer_cast<CTaskDetail>(task->copy());
    }
    DataCenterPtr center = dataCenter();
    // Tasks of other days are dropped before the signal, which spares the slot from handling them.
    if (!copy || !center || copy->m_zwTag->m_strDate != center->getMaxTradeDay()) return;
    CFrontdesk* frontdesk = CFrontdesk::instance();
    Q_EMIT sigTaskDetail(copy, frontdesk->inited() && frontdesk->prompTask());
}

void CFairTradePanel::slotTaskDetail(CTaskDetailPtr task, bool) {
    if (!task) return;
    DataCenterPtr center = dataCenter();
    const CUserConfig& user = *getUserConfig();
    // The user is checked here, not in onTaskDetail, which filters only by trader type and day.
    // The lambda may hold user by reference because it is called before this statement ends.
    const bool followed = fair::isFollowedTask(*task, center ? center->getMaxTradeDay() : std::string(), m_user,
                                               [&user](const CZwOrderTag& tag) {
                                                   return isRunFastFlow(static_cast<EZwTraderType>(tag.m_eTraderType),
                                                                        static_cast<EZwHedgeType>(tag.m_eZwHedgeType),
                                                                        user.getProductByID(tag.m_nFundProductID));
                                               });
    if (!followed) return;
    bson::BSONElement element = task->m_bsonParams.getField("m_param");
    // A missing field gives an element of another type, so this covers both an absent and a
    // malformed m_param.
    if (element.type() != bson::Object) return;
    CCodeOrderParam param;
    if (!param.bsonValueFromObj(element.Obj())) return;
    // Matched by account, instrument, operation and price, since the task's parameter carries no
    // row key here. Null when the row is filtered out.
    fair::FairRowPtr row = m_rows.findParam(param);
    // A target of 1000 with 400 frozen shows a rest of 600. If the row already shows that, nothing
    // is recomputed. Otherwise the totals are refreshed; the weights of the split stay the rests
    // at load.
    if (row && m_rows.setShownRest(row, fair::restOf(param.m_nNum, param.m_dFrozenNum))) calcSplitCount();
    if (param.m_nNum < param.m_dFrozenNum)
        PANEL_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CFairTradePanel::slotTaskDetail",
                      boost::format("CFairTradePanel::slotTaskDetail target =  %1% frozen = %2%.") % param.m_nNum %
                          param.m_dFrozenNum);
}

}  // namespace KQ

// Returns a new panel for the given id. With a parent, Qt deletes it together with that parent;
// without one, the caller has to.
QWidget* evenhandCreatePanel(int id, QWidget* parent) { return new KQ::CFairTradePanel(id, parent); }
