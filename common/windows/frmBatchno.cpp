/*
 * Lists the stock rows of one item in a grid and hands back the batch the user clicks. The
 * constructor builds the grid, connects the signals and loads the rows through getBatchNoInfo(),
 * which opens the database and leaves the query to fill(). Typing in the search box only moves the
 * current row, while a click stores the batch and accepts the dialog.
 */
#include "common/windows/frmBatchno.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/report/ValueFormatter.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/prompts/PromptService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kColumns = 4;

} // namespace

frmBatchno::frmBatchno(const QString& itemId, QWidget* parent)
    : QDialog(parent), m_itemId(itemId), m_search(new QLineEdit(this)), m_grid(new ui::FlexGrid(this))
{
    setObjectName(QStringLiteral("frmBatchno"));
    setWindowTitle(QStringLiteral("批次号"));
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_grid->setObjectName(QStringLiteral("vsf1"));
    m_grid->setFixedRows(1);
    m_grid->setColumnCount(kColumns);
    m_grid->setRowCount(1);
    const QStringList headings = {QStringLiteral("批次号"), QStringLiteral("批次号"), QStringLiteral("计量单位"),
                                  QStringLiteral("数量")};
    for (int col = 0; col < kColumns; ++col)
        m_grid->setText(0, col, headings.at(col));
    // Both batch columns carry the same value; the second one is not shown.
    m_grid->setColumnHidden(1, true);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("搜索"), this));
    searchRow->addWidget(m_search);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid);
    resize(420, 320);

    connect(m_search, &QLineEdit::textChanged, this, &frmBatchno::txtSearch_Change);
    // The lambda drops the clicked index; vsf1_Click() reads the grid's current row instead.
    connect(m_grid->view(), &QAbstractItemView::clicked, this, [this] { vsf1_Click(); });
    // The result is not checked: when loading fails, the dialog still opens with its header row.
    getBatchNoInfo();
}

bool frmBatchno::getBatchNoInfo()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    try {
        return fill(*scope);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), session().msgTitle, ui::Icon::Critical);
        return false;
    }
}

bool frmBatchno::fill(db::Connection& connection)
{
    // Cut back to the header before the query, so that a second call does not repeat rows and a
    // failing query leaves no old ones.
    m_grid->setRowCount(1);
    // The left join keeps stock whose unit is not found in tblMeasureUnit, with an empty unit
    // name.
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT a.fqty, ifnull(a.fbatchno, '') AS fbatchno, b.fname AS fUnitName "
                       "FROM tblTimeStock AS a LEFT JOIN tblMeasureUnit AS b ON a.funitid = b.fitemid "
                       "WHERE a.fitemid = ? ORDER BY a.fbatchno"),
        {m_itemId});
    for (const QVariantList& row : rs.rows()) {
        const QString batch = row.at(1).toString();
        // Cells are joined by tabs in the order of the headings, the batch filling both of the
        // first two columns.
        m_grid->appendRow(QStringList{batch, batch, row.at(2).toString(),
                                       rk::ValueFormatter::decimalText(row.at(0).toDouble())}.join(QLatin1Char('\t')));
    }
    return true;
}

void frmBatchno::txtSearch_Change(const QString& text)
{
    // Every string contains the empty one, so without this check clearing the box would jump to
    // the first batch.
    if (text.isEmpty())
        return;
    for (int row = m_grid->fixedRows(); row < m_grid->rowCount(); ++row) {
        // Matches anywhere in the batch number, by case: "A1" finds "BA12" but "a1" does not. The
        // first hit from the top wins, and without a hit the current row stays.
        if (m_grid->text(row, 0).contains(text, Qt::CaseSensitive)) {
            m_grid->setCurrentRow(row);
            return;
        }
    }
}

void frmBatchno::vsf1_Click()
{
    const int row = m_grid->currentRow();
    // Leaves the dialog open when the current row is the header or outside the grid.
    if (row < m_grid->fixedRows() || row >= m_grid->rowCount())
        return;
    m_picked = m_grid->text(row, 0);
    accept();
}
