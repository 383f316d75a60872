/*
 * Keeps a growing list of messages in a one-column grid and shows it as a dialog. The grid itself
 * is the store: addEntry appends a row, entries reads the rows back, and the column is fitted each
 * time the window is shown.
 */
#include "modules/setup/frmErrorMessage.h"

#include "platform/ui/grid/FlexGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int ReasonWidthTwips = 9000;

} // namespace

frmErrorMessage::frmErrorMessage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmErrorMessage"));
    setWindowTitle(QStringLiteral("错误日志"));
    fps1 = new ui::FlexGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(1);
    fps1->setFixedRows(1);
    fps1->setText(0, 0, QStringLiteral("错误描述"));
    fps1->setColumnWidthTwips(0, ReasonWidthTwips);
    fps1->setColumnAlign(0, ui::Align::Left);
    cmdXPClose = new QPushButton(QStringLiteral("关闭"), this);
    connect(cmdXPClose, &QPushButton::clicked, this, &frmErrorMessage::cmdXPClose_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdXPClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fps1, 1);
    layout->addLayout(buttons);
    setFixedSize(680, 420);
}

// A reason wider than the list still shows whole: its column grows and the list scrolls.
void frmErrorMessage::showEvent(QShowEvent* event)
{
    fps1->sizeColumnsToTexts();
    // The fitted width counts only above the minimum: a text needing 12000 twips gets 12000, one
    // needing 4000 still gets 9000.
    fps1->setColumnWidthTwips(0, std::max(ReasonWidthTwips, fps1->columnWidthTwips(0)));
    QDialog::showEvent(event);
}

void frmErrorMessage::addEntry(const QString& text)
{
    // appendRow returns the index of the new row, which then takes the text; set this way, the
    // text is not passed through appendRow.
    fps1->setText(fps1->appendRow(QString()), 0, text);
}

QStringList frmErrorMessage::entries() const
{
    QStringList out;
    // Row 0 holds the heading, so the entries start at 1.
    for (int row = 1; row < fps1->rowCount(); ++row)
        out << fps1->text(row, 0);
    return out;
}
