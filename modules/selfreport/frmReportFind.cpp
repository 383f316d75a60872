/*
 * Asks the operator for the values of a report's keys and runs the report with them. On
 * construction the chosen report and the keys found in its SQL are loaded, one grid row per key;
 * OK turns the cells into SQL literals, substitutes them, reads the rows and opens the print
 * preview. Grid row r belongs to m_keys[r - 1], because row 0 holds the headings, and both picking
 * and substitution rely on that pairing. The chosen report id must be in the shared state before
 * the window is created.
 */
#include "modules/selfreport/frmReportFind.h"

#include "basedata/clsBaseItem.h"
#include "basedata/clsOtherBase.h"
#include "common/mdlMain.h"
#include "modules/selfreport/KeySubstitution.h"
#include "modules/selfreport/ModuleWindow.h"
#include "modules/selfreport/ReportKeyStore.h"
#include "modules/selfreport/ReportRun.h"
#include "modules/selfreport/SelfReportModule.h"
#include "modules/selfreport/SelfReportStore.h"
#include "modules/selfreport/TemplateFit.h"
#include "platform/db/CancellableQuery.h"
#include "platform/db/DbError.h"
#include "platform/report/Report.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/prompts/WaitDialog.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using selfreport::state;
using selfreport::tell;

namespace {

// Number keys keep this many decimals in their cell; the SQL gets the value without
// trailing zeros.
constexpr int kNumberDecimals = 4;

QString code(std::optional<int> value)
{
    return value ? QString::number(*value) : QString();
}

bool picksFromClass(const ReportKey& key)
{
    // A NULL source counts as typed by hand, and a class id of 0 or NULL leaves nothing to pick
    // from. getBasicInfo() relies on this check when it dereferences both codes.
    const int source = key.ftypeid.value_or(ReportKey::Typed);
    return (source == ReportKey::AccountingItem || source == ReportKey::BasicData) && key.fitemclassid.value_or(0) != 0;
}

} // namespace

frmReportFind::frmReportFind(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fps1(new ui::SpreadGrid)
{
    setObjectName(QStringLiteral("frmReportFind"));
    setWindowTitle(QStringLiteral("自定义报表查询"));

    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(TakeCodeOrName + 1);
    fps1->setRowCount(1);
    fps1->setRowHeaderVisible(false);
    const QStringList headers = {QString(), QStringLiteral("关键字"), QStringLiteral("关键字代码"), QStringLiteral("fitemclassid"),
                                 QStringLiteral("值"), QStringLiteral("类别"), QStringLiteral("数据类型"),
                                 QStringLiteral("取代码或名称")};
    for (int col = Key; col <= TakeCodeOrName; ++col)
        fps1->setText(0, col, headers.at(col));
    fps1->setColumnWidth(Caption, 18);
    fps1->setColumnWidth(Value, 36);
    fps1->setColumnLocked(Caption, true);
    // F7 and the cell's drop-down button lead to the same pick; F7 counts as handled even when the
    // row has nothing to pick.
    connect(fps1, &ui::SpreadGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers, bool* handled) {
        if (key != Qt::Key_F7)
            return;
        getBasicInfo(fps1->activeRow());
        *handled = true;
    });
    connect(fps1, &ui::SpreadGrid::dropDownPressed, this, [this](int row, int) { getBasicInfo(row); });

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    // Adding the grid as a tab gives it a parent, which it was created without, and so an owner.
    tabs->addTab(fps1, QStringLiteral("查询条件"));

    cmdXPOK = selfreport::button(QStringLiteral("cmdXPOK"), QStringLiteral("确定(&Q)"), this);
    cmdXPClose = selfreport::button(QStringLiteral("cmdXPClose"), QStringLiteral("取消(&E)"), this);
    connect(cmdXPOK, &QPushButton::clicked, this, &frmReportFind::cmdXPOK_Click);
    connect(cmdXPClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdXPOK);
    buttons->addWidget(cmdXPClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(560, 360);
    ui::DialogKeys::install(this, cmdXPOK);

    // The raw codes stay with their row but out of sight; the pick itself reads them from m_keys.
    for (int col : {Key, ClassId, Source, ValueType, TakeCodeOrName})
        fps1->setColumnHidden(col, true);
    getSeekFind();
    if (!m_keys.isEmpty())
        fps1->setActiveCell(1, Value, ui::Notify::No);
}

// Before the window is laid out the grid has no width, and the active value cell pushes the
// captions out of view; they are brought back once it has its size.
void frmReportFind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fps1->setLeftColumn(Caption);
}

frmReportFind::~frmReportFind() = default;

void frmReportFind::getSeekFind()
{
    selfreport::DbScope scope;
    if (!scope)
        return;
    try {
        const std::optional<selfreports::Definition> report = selfreports::read(*scope, state().lngCurrentReportId);
        if (!report)
            return;
        m_name = report->name;
        m_sql = report->sql;
        m_template = report->templateBytes;
        // m_sql has to be set first: it decides which catalogue keys get a row.
        for (const ReportKey& key : keysubstitution::keysIn(reportkeys::readAll(*scope), m_sql))
            addKeyRow(key);
    } catch (const db::DbError& e) {
        selfreport::failed(QStringLiteral("读取报表失败!"), e.message());
    }
}

void frmReportFind::addKeyRow(const ReportKey& key)
{
    // The count before growing is the index of the new row: with the header alone it is 1, which
    // matches m_keys[0] once the key is appended below.
    const int row = fps1->rowCount();
    fps1->setRowCount(row + 1);
    fps1->setText(row, Key, key.fkey);
    fps1->setText(row, Caption, key.fkeyName);
    fps1->setText(row, ClassId, code(key.fitemclassid));
    fps1->setText(row, Source, code(key.ftypeid));
    fps1->setText(row, ValueType, code(key.fFieldType));
    fps1->setText(row, TakeCodeOrName, code(key.fNumberName));
    switch (key.fFieldType.value_or(0)) {
    case ReportKey::Number:
        fps1->setCellFormat(row, Value, ui::CellFormat::number(kNumberDecimals));
        break;
    case ReportKey::Date:
        fps1->setCellFormat(row, Value, ui::CellFormat::date());
        // A date key starts with today's date, as yyyy-MM-dd text.
        fps1->setText(row, Value, QDate::currentDate().toString(Qt::ISODate));
        break;
    default:
        // Text and unset types land here; a class key gets an editable list, so its value can be
        // picked or typed.
        fps1->setCellFormat(row, Value, picksFromClass(key) ? ui::CellFormat::editableList({}, true) : ui::CellFormat::text());
        break;
    }
    m_keys << key;
}

void frmReportFind::getBasicInfo(int row)
{
    // Row 0 is the header and shifts the index by one: with two keys, rows 1 and 2 pass and 3 is
    // refused.
    if (row < 1 || row > m_keys.size() || !picksFromClass(m_keys.at(row - 1)))
        return;
    // Text still being typed must reach the cell first, since the cell's text is handed to the
    // item picker below.
    fps1->commitEdit();
    const ReportKey& key = m_keys.at(row - 1);
    const int classId = *key.fitemclassid;
    // Any value other than Code, NULL included, takes the name.
    const bool takeCode = key.fNumberName.value_or(0) == ReportKey::Code;
    PickedItem picked;
    if (*key.ftypeid == ReportKey::AccountingItem) {
        clsBaseItem items;
        items.ItemClassId = classId;
        items.UserRight.clear();
        items.ShowItems(classId, takeCode ? QStringLiteral("fNumber") : QStringLiteral("fName"),
                        fps1->text(row, Value).trimmed(), state().connection, clsBaseItem::PickMode,
                        QLatin1String(clsBaseItem::CallerCode), 0, QString());
        // Keeps the choice beyond the end of this block, where `items` is destroyed.
        picked = items;
    } else {
        clsOtherBase entries;
        entries.PickItem(1, classId, state().connection, QLatin1String(clsOtherBase::PickCallerCode));
        picked = entries;
    }
    // An empty ItemId means nothing was chosen, and the cell keeps its text.
    if (!picked.ItemId.isEmpty())
        fps1->setText(row, Value, takeCode ? picked.ItemNumber : picked.ItemName);
}

std::optional<QString> frmReportFind::generateSQL()
{
    fps1->commitEdit();
    QList<keysubstitution::KeyValue> values;
    for (int row = 1; row <= m_keys.size(); ++row) {
        QString error;
        const std::optional<QString> literal = keysubstitution::literalFor(m_keys.at(row - 1), fps1->text(row, Value), &error);
        // The first value without a literal stops the run: its message is shown and the cursor
        // goes to its cell.
        if (!literal) {
            tell(error, ui::Icon::Warning);
            fps1->setActiveCell(row, Value, ui::Notify::No);
            fps1->setFocus();
            return std::nullopt;
        }
        values.append({m_keys.at(row - 1).fkey, *literal});
    }
    return keysubstitution::substitute(m_sql, values);
}

void frmReportFind::cmdXPOK_Click()
{
    const std::optional<QString> sql = generateSQL();
    // The window closes after a report was shown; a rejected value or a failed run leaves it open.
    if (sql && runReport(*sql))
        accept();
}

// The rows are read before the preview opens, so a refused SQL text shows its error and no
// empty preview follows; the window then stays open with the values typed. They are read on a
// connection of the run's own, in a thread of its own, so that the operator can cancel a long
// run and whatever the run's session holds goes when it ends.
bool frmReportFind::runReport(const QString& sql)
{
    // The temporary scope opens the shared connection and releases it again at the end of the
    // condition; the run below has its own.
    if (!selfreport::DbScope()) {
        tell(QStringLiteral("数据库连接失败!"), ui::Icon::Warning);
        return false;
    }
    db::CancellableQuery query(state().connection.filePath);
    db::Recordset rows;
    bool finished = false;
    try {
        // Both lambdas refer to locals of this function, so they must not be called after
        // WaitDialog::run returns; `rows` and `finished` are read afterwards.
        ui::WaitDialog::run(
            this, QStringLiteral("正在运行报表“%1”，请稍候……\n报表运行的时间太长时，可以按“取消”停止它。").arg(m_name),
            [&] { finished = query.run([&](db::Connection& c) { rows = reportrun::run(c, sql); }); },
            [&] { query.cancel(); });
    } catch (const db::DbError& e) {
        tell(reportrun::faultText(e), ui::Icon::Critical);
        return false;
    }
    if (!finished) {
        tell(QStringLiteral("报表已取消运行，没有显示。可以修改查询条件后再按“确定”运行。"), ui::Icon::Information);
        return false;
    }
    // A mismatch is a warning, not a refusal: the preview still opens.
    if (templatefit::showsNoneOf(m_template, rows.columns()))
        tell(templatefit::noneShownText(), ui::Icon::Warning);
    m_report = std::make_unique<rk::Report>();
    m_report->loadFromBytes(m_template);
    m_report->setTitle(m_name);
    // `rows` is captured by value because the handler outlives this local; it is connected before
    // printPreview() so that the preview finds a source for its records.
    connect(m_report.get(), &rk::Report::fetchRecord, this, [this, rows] { mdlMain::GRFetchRecordFromRecordset(*m_report, rows); });
    m_report->printPreview(this);
    return true;
}
