/*
 * Collects the conditions for a stock query and hands them to the result list it was created with.
 * The constructor builds the grid and buttons, then loads the fields that can be asked by and the
 * two saved choices, which the destructor writes back. OK calls fill on the result list and closes
 * the dialog only when that succeeds, so a failed query leaves the conditions on screen for
 * another try.
 */
#include "modules/currentstock/frmTimeStockFind.h"

#include "common/listwindow/ListWindowParts.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/currentstock/frmTimeStockResult.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/SpreadView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString OptionsSection = QStringLiteral("QvTimeStock");

bool option(const QString& key)
{
    // Only a stored value that reads as 1 is true; a missing key falls back to 0, and text such as
    // "yes" converts to 0 as well.
    return mdlMain::GetIniS(OptionsSection, key, QStringLiteral("0")).trimmed().toInt() == 1;
}

} // namespace

frmTimeStockFind::frmTimeStockFind(frmTimeStockResult& result, QWidget* parent)
    : QDialog(parent), m_result(result)
{
    setObjectName(QStringLiteral("frmTimeStockFind"));
    setWindowTitle(QStringLiteral("即时库存查询"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    auto* hint = new QLabel(QStringLiteral("请从下面表格中选择查询条件"), page);
    hint->setStyleSheet(QStringLiteral("color: rgb(255, 128, 0);"));
    pageLayout->addWidget(hint);
    fps1 = new ConditionGrid(page);
    fps1->setObjectName(QStringLiteral("fps1"));
    pageLayout->addWidget(fps1);
    tabs->addTab(page, QStringLiteral("查询条件"));
    layout->addWidget(tabs, 1);

    const listwindow::QueryButtons buttons = listwindow::addQueryButtons(this, layout);
    cmdClearSeek = buttons.clear;
    cmdXPOK = buttons.ok;
    cmdXPClose = buttons.cancel;
    connect(cmdClearSeek, &QPushButton::clicked, fps1, &ConditionGrid::clearConditions);
    connect(cmdXPOK, &QPushButton::clicked, this, &frmTimeStockFind::cmdXPOK_Click);
    connect(cmdXPClose, &QPushButton::clicked, this, &QDialog::reject);
    fps1->view()->setEntryEnd([this](int row, int col) { return conditionsEndAt(row, col); });
    ui::DialogKeys::install(this, cmdXPOK);

    loadFields();
    sortByStock = option(QStringLiteral("F05"));
    byBatch = option(QStringLiteral("F06"));
    resize(640, 460);
}

frmTimeStockFind::~frmTimeStockFind()
{
    // Written when the dialog object goes, not when it closes. The result list keeps one dialog
    // for its whole life, so the choices are saved once, as they stand at the end.
    mdlMain::SetIniS(OptionsSection, QStringLiteral("F05"), sortByStock ? QStringLiteral("1") : QStringLiteral("0"));
    mdlMain::SetIniS(OptionsSection, QStringLiteral("F06"), byBatch ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmTimeStockFind::loadFields()
{
    fps1->setPickerContext(QStringLiteral("fNumber"), QString());
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return;
        // The stock's value is its cost: whoever may not see costs may not ask by it either.
        QList<QueryField> fields = QueryField::read(*scope, FieldType);
        if (!session().seesCost())
            fields.removeIf([](const QueryField& f) { return f.column.compare(QLatin1String("fAmount1"), Qt::CaseInsensitive) == 0; });
        fps1->setFields(fields);
    } catch (const std::exception& e) {
        ui::prompts().message(QStringLiteral("读取查询字段失败，暂时不能选择查询条件。\n") + QString::fromUtf8(e.what()),
                              session().msgTitle, ui::Icon::Critical);
    }
}

// The conditions end in the value of the last one chosen, where Enter runs the query; Tab goes
// on to the next row for another. Before any is chosen, Enter runs it for all stock, unless a
// field is being typed.
bool frmTimeStockFind::conditionsEndAt(int row, int col) const
{
    // With fields chosen in rows 1 and 3, last is 3: the entry ends in the value of row 3, while
    // the value of row 1 does not end it, even though row 2 is empty.
    int last = 0;
    for (int r = 1; r <= ConditionGrid::ConditionRows; ++r)
        if (!fps1->text(r, ConditionGrid::Field).trimmed().isEmpty())
            last = r;
    if (last == 0)
        return !fps1->isEditing();
    return row == last && col == ConditionGrid::Value;
}

void frmTimeStockFind::cmdXPOK_Click()
{
    bool filled = false;
    {
        // The inner block limits the busy cursor to the query, so it is gone before accept closes
        // the dialog.
        ui::BusyCursor busy;
        filled = m_result.fill(conditions());
    }
    if (filled)
        accept();
}
