/*
 * Lists the stock alert in a grid whose rows are fetched on demand. The constructor builds only
 * the heading row and the controls; setItems() then attaches a row source for the ids, and the
 * columns are fitted again because the number of rows is known only then. The check box reads and
 * writes the same setting that decides whether the alert shows at start.
 */
#include "app/mainwindow/frmNotice.h"

#include "app/mainwindow/NoticeRows.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/grid/GridUnits.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Kodumo");
const QString kKey = QStringLiteral("IsNoticeAA");
// Must agree with the widths, the headings and the texts NoticeRows joins for a row: the row
// number, four texts and five figures make 10.
constexpr int kColumns = 10;
// Widths in characters of the grid font.
constexpr double kWidths[kColumns] = {4, 13.25, 15, 8.75, 6.87, 8.75, 8.83, 9.25, 9.5, 9.5};
// Columns 5 to 9, from the stock quantity to the excess, are figures and are aligned right.
constexpr int kFirstNumeric = 5;

} // namespace

frmNotice::frmNotice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNotice"));
    setWindowTitle(QStringLiteral("库存预警"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_fps1 = new ui::FlexGrid(this);
    m_fps1->setObjectName(QStringLiteral("fps1"));
    buildGrid();
    m_check1 = new QCheckBox(QStringLiteral("启动时显示"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setChecked(mdlMain::GetIniS(kSection, kKey, QStringLiteral("1")) == QLatin1String("1"));
    m_cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmNotice::cmdOK_Click);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_check1);
    bottom->addStretch(1);
    bottom->addWidget(m_cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fps1, 1);
    layout->addLayout(bottom);
    // The dialog follows the size of its contents, so it resizes whenever fitColumns() gives the
    // grid a new fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmNotice::buildGrid()
{
    const QString goods = session().gItemAllName;
    const QString headers[kColumns] = {QString(), goods + QStringLiteral("代码"), goods + QStringLiteral("名称"),
                                       QStringLiteral("规格型号"), QStringLiteral("计量单位"), QStringLiteral("库存数量"),
                                       QStringLiteral("最低库存"), QStringLiteral("最高库存"), QStringLiteral("缺少"),
                                       QStringLiteral("超出")};
    m_fps1->setFixedRows(1);
    m_fps1->setColumnCount(kColumns);
    // Just the heading for now; the goods rows come with the row source.
    m_fps1->setRowCount(1);
    for (int c = 0; c < kColumns; ++c) {
        m_fps1->setText(0, c, headers[c]);
        m_fps1->setColumnAlign(c, c >= kFirstNumeric ? ui::Align::Right : ui::Align::Left);
    }
    fitColumns();
}

// Each column keeps its set width, or more where its texts need more (a long model, say);
// the window grows with the columns.
void frmNotice::fitColumns()
{
    // Must run before the loop, which reads the widths measured here and keeps the larger of each
    // and the set width.
    m_fps1->sizeColumnsToTexts();
    const double zero = ui::GridUnits::zeroAdvance(m_fps1->font());
    const double dpi = ui::GridUnits::screenDpi();
    // Rows are read as they are shown, so the texts sized above are the first rows' only; the
    // widest row number is the last.
    const double numberChars = QString::number(m_fps1->rowCount() - m_fps1->fixedRows()).size() + 1.0;
    int totalPixels = 0;
    for (int c = 0; c < kColumns; ++c) {
        const double chars = c == 0 ? std::max(kWidths[c], numberChars) : kWidths[c];
        // The set width is in characters and the measured one in twips, so both are turned into
        // pixels to be compared.
        const int pixels = std::max(ui::GridUnits::charsToPixels(chars, zero),
                                    ui::GridUnits::twipsToPixels(m_fps1->columnWidthTwips(c), dpi));
        m_fps1->setColumnWidthTwips(c, ui::GridUnits::pixelsToTwips(pixels, dpi));
        totalPixels += pixels;
    }
    // Only the width follows the columns; the height stays at 320 pixels however many rows there
    // are.
    m_fps1->setFixedSize(totalPixels + 24, 320);
}

void frmNotice::setItems(QList<qint64> itemIds)
{
    // The number of decimals is taken from the session here, so a later change shows only after
    // setItems() is called again.
    m_fps1->model()->setRowSource(std::make_shared<NoticeRows>(std::move(itemIds), session().intZeroNumber));
    fitColumns();
}

void frmNotice::cmdOK_Click()
{
    // The choice is saved only through this button; closing the window by its frame leaves the
    // setting as it was.
    mdlMain::SetIniS(kSection, kKey, m_check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}
