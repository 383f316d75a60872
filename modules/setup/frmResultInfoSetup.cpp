/*
 * Edits the result columns of one list in a grid, one row per column. The constructor prepares the
 * grid and then loads it; loadRows() turns stored columns into rows, and store() rebuilds the list
 * from the rows, top to bottom. Alignment is stored as a code but edited as a list position, so
 * alignNames() and kAlignCodes must change together.
 */
#include "modules/setup/frmResultInfoSetup.h"

#include "modules/setup/ResultColumns.h"
#include "platform/ui/grid/SpreadGrid.h"

namespace {

const QStringList& alignNames()
{
    static const QStringList names{QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    return names;
}

// The stored alignment codes in the order of alignNames().
constexpr int kAlignCodes[] = {1, 4, 7};

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

frmResultInfoSetup::frmResultInfoSetup(int typeId, bool classList, QWidget* parent)
    : FieldSetupWindow(typeId, QStringLiteral("frmResultInfoSetup"), Width, parent), m_classList(classList)
{
    setWindowTitle(QStringLiteral("单据窗体显示设置"));
    const QStringList headers{QStringLiteral("字段名称"), QStringLiteral("标题名称"), QStringLiteral("对齐方式"),
                              QStringLiteral("数据格式"), QStringLiteral("是否显示"), QStringLiteral("是否参加合计"),
                              QStringLiteral("是否合并"), QStringLiteral("列宽")};
    const double widths[] = {12.25, 11.83, 12.25, 12.25, 10.5, 13.33, 9.25, 11.0};
    // Grid columns count from 1 and the arrays from 0: Field (1) takes headers[0] and Width (8)
    // takes headers[7].
    for (int c = Field; c <= Width; ++c) {
        fps1->setText(0, c, headers.at(c - 1));
        fps1->setColumnWidth(c, widths[c - 1]);
    }
    fps1->setColumnFormat(Align, ui::CellFormat::list(alignNames()));
    fps1->setColumnFormat(Format, ui::CellFormat::list(resultcolumns::formats()));
    fps1->setColumnFormat(Show, ui::CellFormat::check(QStringLiteral("显示")));
    fps1->setColumnFormat(Sum, ui::CellFormat::check(QStringLiteral("参加合计")));
    fps1->setColumnFormat(Merge, ui::CellFormat::check(QStringLiteral("合并")));
    fps1->setColumnFormat(Width, ui::CellFormat::number(0, 200, 10000));
    fps1->setColumnHidden(Sum, classList);
    fps1->setColumnHidden(Merge, classList);
    fps1->setColumnHidden(Width, !classList);
    // Comes after the formats, because rows are filled by list position. It is called here since
    // virtual calls made in the base constructor would not reach this class's overrides.
    load();
}

void frmResultInfoSetup::loadRows(db::Connection& connection)
{
    for (const ResultColumn& c : resultcolumns::read(connection, typeId())) {
        const int row = appendRow(c.field, c.title);
        // The position in the code table is the list index: code 4 is found at position 1, the
        // middle entry.
        const int align = int(std::find(std::begin(kAlignCodes), std::end(kAlignCodes), c.align) - std::begin(kAlignCodes));
        fps1->setComboIndex(row, Align, align);
        fps1->setText(row, Format, c.format);
        fps1->setText(row, Show, flag(c.shown));
        fps1->setText(row, Sum, flag(c.summed));
        fps1->setText(row, Merge, flag(c.merged));
        fps1->setText(row, Width, QString::number(c.width));
    }
}

// Sum, Merge and Width are not set here; store() reads blank cells as false, false and 0.
void frmResultInfoSetup::fillNewRow(int row)
{
    fps1->setComboIndex(row, Align, 0);
    fps1->setComboIndex(row, Format, 0);
    fps1->setText(row, Show, flag(true));
}

void frmResultInfoSetup::store(db::Connection& connection)
{
    QList<ResultColumn> columns;
    for (int row = 1; row <= rowCount(); ++row) {
        const int align = fps1->comboIndex(row, Align);
        const QString format = fps1->text(row, Format).trimmed();
        // With nothing chosen the alignment is saved as 1, the first entry's code; index 2 gives
        // 7. The first format entry is saved as an empty string, the others as their text.
        columns.append({fps1->text(row, Field), fps1->text(row, Title), align >= 0 ? kAlignCodes[align] : 1,
                        format == resultcolumns::formats().first() ? QString() : format,
                        fps1->text(row, Show) == QLatin1String("1"), fps1->text(row, Sum) == QLatin1String("1"),
                        fps1->text(row, Merge) == QLatin1String("1"), fps1->text(row, Width).trimmed().toInt()});
    }
    resultcolumns::save(connection, typeId(), columns, m_classList);
}
