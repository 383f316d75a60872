/*
 * Shows field names beside their captions in a grid and copies either one to the clipboard. The
 * constructor fills the grid once from the list it is given. Both copy buttons end in
 * copyColumn(), which takes the text from the grid's current row, so the selection decides what is
 * copied.
 */
#include "common/windows/frmFieldDescription.h"

#include "platform/ui/grid/FlexGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These follow the order in which the constructor joins each row's cells; column 0 is left blank.
constexpr int kNameColumn = 1;
constexpr int kCaptionColumn = 2;

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The window hints ask for a title bar without the usual close button. The grid is created without
// a parent and gets one when it is added to the tab widget.
frmFieldDescription::frmFieldDescription(const QList<FieldDescription>& fields, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_grid(new ui::FlexGrid)
{
    setObjectName(QStringLiteral("frmFieldDescription"));
    setWindowTitle(QStringLiteral("字段描述"));

    m_grid->setObjectName(QStringLiteral("vsf1"));
    m_grid->setFixedRows(1);
    m_grid->setColumnCount(3);
    m_grid->setRowCount(1);
    // Widths are in twips, 1440 to the inch: 900 is 60 pixels at 96 dpi.
    const std::pair<int, const char*> columns[] = {{900, ""}, {1905, "字段名"}, {2820, "字段说明"}};
    for (int col = 0; col < 3; ++col) {
        m_grid->setColumnWidthTwips(col, columns[col].first);
        m_grid->setText(0, col, QString::fromUtf8(columns[col].second));
    }
    m_grid->setRowHeightTwips(0, 360);
    m_grid->beginBulk();
    for (const FieldDescription& f : fields)
        m_grid->appendRow(QStringList{QString(), f.fieldName, f.caption}.join(QLatin1Char('\t')));
    m_grid->endBulk();
    // Selects the first field, so that copying works before any click; row 1 exists only when the
    // list has entries.
    if (!fields.isEmpty())
        m_grid->setCurrentRow(1);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->addTab(m_grid, QStringLiteral("字段描述"));

    QPushButton* copyName = button(QStringLiteral("cmdCopy1"), QStringLiteral("复制字段名"), this);
    QPushButton* copyCaption = button(QStringLiteral("cmdCopy2"), QStringLiteral("复制字段说明"), this);
    QPushButton* close = button(QStringLiteral("cmdXPOK"), QStringLiteral("关闭"), this);
    connect(copyName, &QPushButton::clicked, this, &frmFieldDescription::copyFieldName);
    connect(copyCaption, &QPushButton::clicked, this, &frmFieldDescription::copyCaption);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copyName);
    buttons->addWidget(copyCaption);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    setFixedSize(480, 420);
}

void frmFieldDescription::copyFieldName()
{
    copyColumn(kNameColumn);
}

void frmFieldDescription::copyCaption()
{
    copyColumn(kCaptionColumn);
}

void frmFieldDescription::copyColumn(int col)
{
    const int row = m_grid->currentRow();
    // With an empty list no data row can be current, so the clipboard keeps what it held.
    if (row < m_grid->fixedRows() || row >= m_grid->rowCount())
        return;
    QGuiApplication::clipboard()->setText(m_grid->text(row, col));
}
