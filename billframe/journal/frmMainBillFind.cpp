#include "billframe/journal/frmMainBillFind.h"

#include "basedata/clsBaseItem.h"
#include "basedata/clsOtherBase.h"
#include "billframe/BillModuleState.h"
#include "billframe/journal/frmMainBillResult.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/ui/CodeCombo.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FocusChain.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/SpreadGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The operators a field of each kind offers, in words; the condition builder knows them.
QStringList operatorsOf(const QString& kind)
{
    if (kind == QLatin1String("1"))
        return {QStringLiteral("大于"), QStringLiteral("大于等于"), QStringLiteral("等于"), QStringLiteral("小于"),
                QStringLiteral("小于等于"), QStringLiteral("不等于")};
    if (kind == QLatin1String("2"))
        return {QStringLiteral("等于"), QStringLiteral("包含"), QStringLiteral("不包含"), QStringLiteral("不等于"),
                QStringLiteral("为空"), QStringLiteral("不为空"), QStringLiteral("大于等于"), QStringLiteral("小于等于")};
    if (kind == QLatin1String("3"))
        return {QStringLiteral("等于"), QStringLiteral("不等于"), QStringLiteral("大于"), QStringLiteral("大于等于"),
                QStringLiteral("小于"), QStringLiteral("小于等于")};
    return {};
}

// Classes whose records the simple boxes can pick: customers to employees.
bool boxCanPick(int classId)
{
    return (classId >= 1 && classId <= 6) || classId == 9;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

frmMainBillFind::frmMainBillFind(BillModuleState& state, const JournalProfile& profile, QWidget* parent)
    : QDialog(parent), m_state(state), m_profile(profile),
      m_baseItem(std::make_unique<clsBaseItem>()), m_otherBase(std::make_unique<clsOtherBase>())
{
    setObjectName(QStringLiteral("frmMainBillFind"));
    setWindowTitle(m_state.gBillName + QStringLiteral("查询"));
    auto* layout = new QVBoxLayout(this);
    Check1 = new QCheckBox(QStringLiteral("高级查询"), this);
    layout->addWidget(Check1);
    layout->addWidget(simpleFrame = buildSimpleFrame(), 1);
    layout->addWidget(conditionFrame = buildConditionFrame(), 1);
    layout->addWidget(buildLists());
    auto* buttons = new QHBoxLayout;
    cmdClearSeek = new QPushButton(QStringLiteral("清空查询条件"), this);
    cmdXPOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    cmdXPClose = new QPushButton(QStringLiteral("取消(&E)"), this);
    cmdXPOK->setDefault(true);
    buttons->addWidget(cmdClearSeek);
    buttons->addStretch();
    buttons->addWidget(cmdXPOK);
    buttons->addWidget(cmdXPClose);
    layout->addLayout(buttons);
    conditionFrame->hide();

    connect(Check1, &QCheckBox::toggled, this, [this](bool advanced) {
        simpleFrame->setVisible(!advanced);
        conditionFrame->setVisible(advanced);
    });
    connect(cmdClearSeek, &QPushButton::clicked, this, &frmMainBillFind::clearConditions);
    connect(cmdXPOK, &QPushButton::clicked, this, &frmMainBillFind::cmdXPOK_Click);
    connect(cmdXPClose, &QPushButton::clicked, this, &QDialog::reject);

    loadConditionGrid();
    initConditionCombos();
    dtp[0]->setDate(QDate::currentDate().addMonths(-1));
    dtp[1]->setDate(QDate::currentDate());
    resize(640, 420);
}

frmMainBillFind::~frmMainBillFind() = default;

QWidget* frmMainBillFind::buildSimpleFrame()
{
    auto* frame = new QWidget(this);
    auto* grid = new QGridLayout(frame);
    dtp[0] = new ui::DatePicker(frame);
    dtp[1] = new ui::DatePicker(frame);
    grid->addWidget(label(QStringLiteral("日   期："), frame), 0, 0);
    grid->addWidget(dtp[0], 0, 1);
    grid->addWidget(label(QStringLiteral("至"), frame), 0, 2, Qt::AlignCenter);
    grid->addWidget(dtp[1], 0, 3);
    for (int i = 0; i < int(m_profile.boxes.size()); ++i) {
        const JournalProfile::TextBox& box = m_profile.boxes.at(i);
        txt << new QLineEdit(frame);
        ImgSeek << new QToolButton(frame);
        txt[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        txt[i]->installEventFilter(this);
        ImgSeek[i]->setText(QStringLiteral("…"));
        ImgSeek[i]->setFocusPolicy(Qt::NoFocus);
        ImgSeek[i]->setVisible(box.pickerClass != 0);
        connect(ImgSeek[i], &QToolButton::clicked, this, [this, i] {
            pickTextValue(i);
            txt[i]->setFocus();
        });
        const int row = 1 + i / 2;
        const int col = (i % 2) * 3;
        auto* cell = new QHBoxLayout;
        cell->addWidget(txt[i]);
        cell->addWidget(ImgSeek[i]);
        grid->addWidget(label(box.label, frame), row, col);
        grid->addLayout(cell, row, col + 1, 1, 2);
    }
    grid->setRowStretch(grid->rowCount(), 1);
    return frame;
}

QWidget* frmMainBillFind::buildConditionFrame()
{
    auto* frame = new QWidget(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label(QStringLiteral("请从下面表格中选择查询条件"), frame));
    fps1 = new ui::SpreadGrid(frame);
    fps1->setObjectName(QStringLiteral("fps1"));
    layout->addWidget(fps1);
    return frame;
}

QWidget* frmMainBillFind::buildLists()
{
    const BillProfile& bill = m_state.profile;
    const QStringList captions = {QString(), QStringLiteral("月    份："), QStringLiteral("审核标志："),
                                  QStringLiteral("作废标志："), bill.blueCaption() + QLatin1Char('/') + bill.redCaption() + QStringLiteral("：")};
    auto* frame = new QWidget(this);
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 1; i < int(PC.size()); ++i) {
        PC[i] = new ui::CodeCombo(frame);
        PC[i]->setObjectName(QStringLiteral("PC%1").arg(i));
        QLabel* caption = label(captions.at(i), frame);
        grid->addWidget(caption, (i - 1) / 2, ((i - 1) % 2) * 2);
        grid->addWidget(PC[i], (i - 1) / 2, ((i - 1) % 2) * 2 + 1);
        if (i == 4 && !bill.billKind().namesDirection()) {
            caption->hide();
            PC[i]->hide();
        }
    }
    return frame;
}

void frmMainBillFind::loadConditionGrid()
{
    const QStringList headers = {QString(), QStringLiteral("逻辑"), QStringLiteral("名称"), QStringLiteral("字段名称"),
                                 QStringLiteral("字段类型"), QStringLiteral("比较关系"), QStringLiteral("比较关系的值"),
                                 QStringLiteral("数值"), QStringLiteral("FIntemClassId"), QStringLiteral("取代码或名称"),
                                 QStringLiteral("核算项目或基础资料")};
    fps1->setColumnCount(int(headers.size()));
    fps1->setRowCount(ConditionRows + 1);
    fps1->setRowHeaderVisible(false);
    for (int col = Conjunction; col < headers.size(); ++col)
        fps1->setText(0, col, headers.at(col));
    for (int col : {Field, Kind, Symbol, ClassId, NumberOrName, ItemType})
        fps1->setColumnHidden(col, true);
    fps1->setColumnWidth(Title, 16);
    fps1->setColumnWidth(Operator, 10);
    fps1->setColumnWidth(Value, 22);

    try {
        mdlMain::DbScope scope;
        if (scope)
            m_fields = QueryField::read(*scope, m_state.gBillKind);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
    }
    // Entry 0 of every field list is the empty choice 无.
    QStringList lists[ItemType + 1];
    lists[Title] << QStringLiteral("无");
    for (int col : {Field, Kind, ClassId, NumberOrName, ItemType})
        lists[col] << QString();
    for (const QueryField& f : m_fields) {
        lists[Title] << f.title;
        lists[Field] << f.column;
        lists[Kind] << f.kind;
        lists[ClassId] << f.classId;
        lists[NumberOrName] << f.numberOrName;
        lists[ItemType] << f.itemType;
    }
    for (int col : {Title, Field, Kind, ClassId, NumberOrName, ItemType})
        fps1->setColumnFormat(col, ui::CellFormat::list(lists[col]));
    fps1->setColumnFormat(Operator, ui::CellFormat::list({}));
    fps1->setColumnFormat(Conjunction, ui::CellFormat::list({QStringLiteral("与"), QStringLiteral("或")}));
    fps1->setCellFormat(1, Conjunction, ui::CellFormat::text());
    fps1->setCellLocked(1, Conjunction, true);

    connect(fps1, &ui::SpreadGrid::listClosed, this, &frmMainBillFind::fps1_ComboCloseUp);
    connect(fps1, &ui::SpreadGrid::leavingCell, this, &frmMainBillFind::fps1_LeaveCell);
    connect(fps1, &ui::SpreadGrid::dropDownPressed, this, [this] { pickConditionValue(); });
    connect(fps1, &ui::SpreadGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers, bool* handled) {
        if (key == Qt::Key_F7) {
            pickConditionValue();
            *handled = true;
        }
    });
}

void frmMainBillFind::initConditionCombos()
{
    const BillProfile& bill = m_state.profile;
    const QList<QList<QStringList>> entries = {
        {},
        {{QStringLiteral("今天"), QStringLiteral("1")}, {QStringLiteral("本月"), QStringLiteral("2")},
         {QStringLiteral("今年"), QStringLiteral("3")}, {QStringLiteral("全部"), QStringLiteral("10")}},
        {{QStringLiteral("审核"), QStringLiteral("1")}, {QStringLiteral("未审核"), QStringLiteral("2")},
         {QStringLiteral("全部"), QStringLiteral("10")}},
        {{QStringLiteral("作废"), QStringLiteral("1")}, {QStringLiteral("正常"), QStringLiteral("2")},
         {QStringLiteral("全部"), QStringLiteral("10")}},
        {{bill.redCaption(), QStringLiteral("1")}, {bill.blueCaption(), QStringLiteral("0")},
         {QStringLiteral("全部"), QStringLiteral("10")}},
    };
    for (int i = 1; i < int(PC.size()); ++i)
        for (const QStringList& row : entries.at(i))
            PC[i]->addRow(row);
    bool whole = false;
    const int period = mdlMain::GetIniS(QStringLiteral("QvStock"), m_profile.periodKey, QStringLiteral("3")).trimmed().toInt(&whole);
    PC[1]->setCurrentIndex(whole && period >= 0 && period <= 3 ? period : 3);
    PC[2]->setCurrentIndex(2);
    PC[3]->setCurrentIndex(1);
    PC[4]->setCurrentIndex(2);
    applySelectionMode();
}

void frmMainBillFind::applySelectionMode()
{
    if (!m_profile.selectionPresets || (m_state.SelectionMode != 1 && m_state.SelectionMode != 2))
        return;
    PC[2]->setCurrentIndex(0);
    PC[3]->setCurrentIndex(1);
    PC[2]->setEnabled(false);
    PC[3]->setEnabled(false);
}

void frmMainBillFind::fps1_ComboCloseUp(int row, int col, int index)
{
    if (index >= 0 && col == Title)
        chooseField(row, index);
}

void frmMainBillFind::chooseField(int row, int index)
{
    fps1->setText(row, Operator, QString());
    for (int col : {Field, Kind, ClassId, NumberOrName, ItemType})
        fps1->setComboIndex(row, col, index);
    const QString kind = fps1->text(row, Kind);
    fps1->setCellFormat(row, Operator, ui::CellFormat::list(operatorsOf(kind)));
    if (kind == QLatin1String("1")) {
        const Session& s = session();
        fps1->setCellFormat(row, Value, ui::CellFormat::number(std::max({s.intZeroNumber, s.intPriceNumber, 2})));
        fps1->setText(row, Value, QStringLiteral("0"));
    } else if (kind == QLatin1String("2")) {
        const QString classId = fps1->text(row, ClassId).trimmed();
        const bool picks = !classId.isEmpty() && classId != QLatin1String("0");
        fps1->setCellFormat(row, Value, picks ? ui::CellFormat::editableList({}, true) : ui::CellFormat::text());
        fps1->setText(row, Value, QString());
    } else if (kind == QLatin1String("3")) {
        fps1->setCellFormat(row, Value, ui::CellFormat::date());
        fps1->setText(row, Value, QDate::currentDate().toString(Qt::ISODate));
    }
}

bool frmMainBillFind::rowComplete(int row) const
{
    auto filled = [this, row](int col) { return !fps1->text(row, col).trimmed().isEmpty(); };
    return filled(Title) && filled(Operator) && (row == 1 || filled(Conjunction));
}

// Moving down needs every row above the new one complete, so the grid reads as one condition.
void frmMainBillFind::fps1_LeaveCell(int row, int, int newRow, int, bool* cancel)
{
    if (newRow <= row)
        return;
    for (int r = 1; r < newRow; ++r) {
        if (!rowComplete(r)) {
            *cancel = true;
            return;
        }
    }
}

void frmMainBillFind::pickConditionValue()
{
    const int row = fps1->activeRow();
    if (fps1->activeCol() != Value || row < 1)
        return;
    const QString classText = fps1->text(row, ClassId).trimmed();
    const int classId = classText.toInt();
    if (classId == 0)
        return;
    const bool byNumber = fps1->text(row, NumberOrName).trimmed().isEmpty()
                          || fps1->text(row, NumberOrName).trimmed() == QLatin1String("0");
    QString id, number, name;
    if (fps1->text(row, ItemType).trimmed() == QLatin1String("0")) {
        m_baseItem->ItemClassId = classId;
        m_baseItem->ShowItems(classId, m_state.gSeekItem, QString(), session().connection, clsBaseItem::PickMode,
                              QLatin1String(clsBaseItem::CallerCode), 0, QString());
        std::tie(id, number, name) = std::tie(m_baseItem->ItemId, m_baseItem->ItemNumber, m_baseItem->ItemName);
    } else {
        m_otherBase->UserRight = m_state.gUserRight;
        m_otherBase->PickItem(1, classId, session().connection, QLatin1String(clsOtherBase::PickCallerCode));
        std::tie(id, number, name) = std::tie(m_otherBase->ItemId, m_otherBase->ItemNumber, m_otherBase->ItemName);
    }
    if (!id.isEmpty())
        fps1->setText(row, Value, byNumber ? number : name);
}

void frmMainBillFind::pickTextValue(int box)
{
    const JournalProfile::TextBox& setup = m_profile.boxes.at(box);
    if (!boxCanPick(setup.pickerClass))
        return;
    m_baseItem->ShowItems(setup.pickerClass, QStringLiteral("fNumber"), QString(), session().connection,
                          clsBaseItem::PickMode, QLatin1String(clsBaseItem::CallerCode), 0, QString());
    if (m_baseItem->ItemId.isEmpty())
        return;
    txt[box]->setText(setup.pickName ? m_baseItem->ItemName : m_baseItem->ItemNumber);
}

bool frmMainBillFind::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int box = int(std::find(txt.begin(), txt.end(), watched) - txt.begin());
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (box < int(txt.size()) && key == Qt::Key_F7) {
        pickTextValue(box);
        txt[box]->selectAll();
        return true;
    }
    if (box < int(txt.size()) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        ui::FocusChain::next(txt[box]);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmMainBillFind::clearConditions()
{
    fps1->clear(1, Conjunction, ConditionRows, ItemType);
    for (QLineEdit* box : txt)
        box->clear();
    fps1->setActiveCell(1, Title, ui::Notify::No);
}

QueryConditions frmMainBillFind::conditions() const
{
    QueryConditions c;
    c.advanced = Check1->isChecked();
    c.from = dtp[0]->date();
    c.to = dtp[1]->date();
    for (int i = 0; i < int(txt.size()); ++i)
        c.boxes.append({m_profile.boxes.at(i).column, txt[i]->text()});
    for (int row = 1; row <= ConditionRows; ++row)
        c.rows.append({fps1->text(row, Conjunction), fps1->text(row, Title), fps1->text(row, Field),
                       fps1->text(row, Kind), fps1->text(row, Operator), fps1->text(row, Value)});
    c.period = PC[1]->currentCell(1).toInt();
    c.checkState = PC[2]->currentCell(1).toInt();
    c.cancelState = PC[3]->currentCell(1).toInt();
    c.direction = m_state.profile.billKind().namesDirection() ? PC[4]->currentCell(1).toInt() : int(QueryConditions::All);
    return c;
}

void frmMainBillFind::cmdXPOK_Click()
{
    bool filled = false;
    {
        ui::BusyCursor busy;
        filled = m_journal && m_journal->fill(conditions());
    }
    if (filled)
        accept();
}

void frmMainBillFind::saveChoices() const
{
    mdlMain::SetIniS(QStringLiteral("QvStock"), m_profile.periodKey, QString::number(PC[1]->currentIndex()));
}
