/*
 * Builds small grids in memory, has ListExport write them to .xlsx files in the fixture's folder,
 * and reads those files back. Cell types and cell values are checked separately, because a figure
 * stored as text would still read back with the right digits. One test goes further and compares
 * the grid's display text with what LibreOffice prints from the workbook. The last test drives the
 * save dialog through scripted prompts, where the answer has to be queued before the export that
 * asks for it.
 */
#include "common/listwindow/ListExport.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/platform/sheet/ZipWorkbook.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// With key column 0 hidden, grid column 1 lands in sheet column A, 2 in B and 3 in C, while grid
// row 0 is sheet row 1. So grid cell (1, 2), the quantity 1234.5, is B2.
class ListExportTest : public testing_support::AccountSetFixture {
protected:
    // A list as the windows show it: hidden key column 0, a code, a quantity and an amount
    // with number formats, one title row and a 合计 row.
    void fill(ui::FlexGrid& grid)
    {
        grid.setFixedRows(1);
        grid.setColumnCount(4);
        grid.setColumnHidden(0, true);
        grid.setColumnFormat(2, QStringLiteral("#,###0.##"));
        grid.setColumnFormat(3, QStringLiteral("#,###.##"));
        // Row 0 is the title row and the appended rows become 1 to 3, so a test that appends one
        // more finds it at grid row 4, sheet row 5.
        grid.setRowCount(1);
        grid.setText(0, 1, QStringLiteral("货品代码"));
        grid.setText(0, 2, QStringLiteral("数量"));
        grid.setText(0, 3, QStringLiteral("金额"));
        grid.appendRow(QStringList{QStringLiteral("7"), QStringLiteral("0101"), QStringLiteral("1234.5"), QStringLiteral("-20")});
        grid.appendRow(QStringList{QStringLiteral("8"), QStringLiteral("0102"), QStringLiteral("0.25"), QStringLiteral("3")});
        grid.appendRow(QStringList{QString(), QStringLiteral("合计"), QStringLiteral("1234.75"), QStringLiteral("-17")});
    }
};

TEST_F(ListExportTest, QuantitiesAndAmountsAreNumberCellsCodesStayText)
{
    ui::FlexGrid grid;
    fill(grid);
    const QString path = folder() + QStringLiteral("/list.xlsx");
    QString error;
    ASSERT_TRUE(ListExport::write(grid, path, &error)) << error.toStdString();
    const QHash<QString, QString> types = zipbook::cellTypes(path);
    // Titles, codes and the 合计 label must stay shared strings; as a number, 0101 would lose its
    // leading zero.
    for (const char* text : {"A1", "B1", "C1", "A2", "A3", "A4"})
        EXPECT_EQ(types.value(QString::fromLatin1(text)), QStringLiteral("s")) << text;
    // Row 4 is the 合计 row: its figures are numbers too, though its label is text.
    for (const char* number : {"B2", "C2", "B3", "C3", "B4", "C4"})
        EXPECT_EQ(types.value(QString::fromLatin1(number)), QStringLiteral("n")) << number;

    QString unread;
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, unread);
    ASSERT_TRUE(read) << unread.toStdString();
    // The reader counts rows and columns from zero, so (1, 0) is A2 and (3, 1) is B4, the total
    // 1234.5 + 0.25.
    EXPECT_EQ(read->cell(1, 0), QStringLiteral("0101"));
    EXPECT_EQ(read->cell(3, 1).toDouble(), 1234.75);
    EXPECT_EQ(read->cell(3, 2).toDouble(), -17);
}

// Round figures of seven digits and more, read from the set as a list window reads them, go
// out as the numbers they are.
TEST_F(ListExportTest, LargeRoundFiguresFromTheSetAreNumberCells)
{
    ui::FlexGrid grid;
    fill(grid);
    // The .0 literals make these floating values rather than integers, so their text could easily
    // turn into exponent form, such as 3e+06, which is not what a list should show or export.
    db().forEachRow(QStringLiteral("SELECT '0103', 3000000.0 * 1, 30000000000.0 * 1"), {}, [&](const db::RowView& row) {
        grid.appendRow(QStringList{QStringLiteral("9"), row.text(0), row.text(1), row.text(2)});
    });
    EXPECT_EQ(grid.text(4, 2), QStringLiteral("3000000"));
    const QString path = folder() + QStringLiteral("/large.xlsx");
    QString error;
    ASSERT_TRUE(ListExport::write(grid, path, &error)) << error.toStdString();
    // The row just appended is grid row 4, hence sheet row 5.
    EXPECT_EQ(zipbook::cellTypes(path).value(QStringLiteral("B5")), QStringLiteral("n"));
    EXPECT_EQ(zipbook::cellTypes(path).value(QStringLiteral("C5")), QStringLiteral("n"));
    QString unread;
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, unread);
    ASSERT_TRUE(read) << unread.toStdString();
    EXPECT_EQ(read->cell(4, 1), QStringLiteral("3000000"));
    EXPECT_EQ(read->cell(4, 2), QStringLiteral("30000000000"));
}

// Only the columns the window shows go out, in their order, each keeping its kind of cell.
TEST_F(ListExportTest, HiddenColumnsAreLeftOut)
{
    ui::FlexGrid grid;
    fill(grid);
    // Columns 0 and 2 are now both hidden, which moves the amount from sheet column C to B.
    grid.setColumnHidden(2, true);
    const QString path = folder() + QStringLiteral("/shown.xlsx");
    QString error;
    ASSERT_TRUE(ListExport::write(grid, path, &error)) << error.toStdString();
    QString unread;
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, unread);
    ASSERT_TRUE(read) << unread.toStdString();
    const QStringList expected[] = {{QStringLiteral("货品代码"), QStringLiteral("金额")},
                                    {QStringLiteral("0101"), QStringLiteral("-20")},
                                    {QStringLiteral("0102"), QStringLiteral("3")},
                                    {QStringLiteral("合计"), QStringLiteral("-17")}};
    ASSERT_EQ(read->rowCount(), 4);
    // Two columns are shown but three are read: the third must come back empty, which proves that
    // no hidden column trails behind.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ((QStringList{read->cell(r, 0), read->cell(r, 1), read->cell(r, 2)}),
                  expected[r] + QStringList{QString()}) << r;
    // B2 is now the amount -20. It must be a number by its own grid column's format, not by its
    // place in the sheet.
    EXPECT_EQ(zipbook::cellTypes(path).value(QStringLiteral("B2")), QStringLiteral("n"));
    EXPECT_EQ(zipbook::cellTypes(path).value(QStringLiteral("A2")), QStringLiteral("s"));
}

// Prints the workbook at `path` with LibreOffice Calc (headless, a profile of its own, English
// number separators) to a PDF beside it; the PDF's path, or "" on failure.
QString printWithCalc(const QString& path)
{
    // An empty result makes the calling test fail, not skip, so that test needs soffice on the
    // PATH.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        return QString();
    // Declared before the process, so it is destroyed after it and the profile folder outlasts the
    // program using it.
    QTemporaryDir profile;
    QProcess calc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables; under a German locale, for instance, 1,234.5
    // would print as 1.234,5 and match nothing.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    calc.setProcessEnvironment(env);
    calc.start(program, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                         QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), QFileInfo(path).absolutePath(), path});
    // The wait also returns false when the program cannot start or runs longer than three minutes.
    if (!calc.waitForFinished(180000) || calc.exitCode() != 0)
        return QString();
    // Calc names the PDF after the workbook with its last suffix replaced: figures.xlsx gives
    // figures.pdf in the same folder.
    const QString out = QFileInfo(path).absolutePath() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
    return QFileInfo::exists(out) ? out : QString();
}

// Figures read from the set carry the noise of their binary form and of the sums that made
// them (20.510002136, 8.800000000000001). Opened in a spreadsheet program, the export shows each
// as the screen shows it, separators and places included, and none as "###" or "3E+10": checked
// through LibreOffice, in the PDF it prints the sheet as, line by line.
TEST_F(ListExportTest, ASpreadsheetShowsEveryFigureAsTheScreenShowsIt)
{
    ui::FlexGrid grid;
    grid.setFixedRows(1);
    grid.setColumnCount(5);
    const QStringList formats{QString(), QStringLiteral("#,###0.00"), QStringLiteral("#,###0.00"), QStringLiteral("#,###.##"),
                              QStringLiteral("#.##%")};
    const QStringList titles{QStringLiteral("代码"), QStringLiteral("毛利润"), QStringLiteral("销售单价"), QStringLiteral("数量"),
                             QStringLiteral("毛利率")};
    grid.setRowCount(1);
    for (int c = 0; c < 5; ++c) {
        // "#,###0.00" keeps two places, so 8.8 shows as 8.80; "#,###.##" drops trailing zeros and
        // shows zero as blank; "#.##%" multiplies by 100, so 0.1234 shows as 12.34%, and also
        // blanks a zero. Column 0 has no format and stays text.
        grid.setColumnFormat(c, formats.at(c));
        grid.setText(0, c, titles.at(c));
    }
    // The values are picked for their rounding. In binary 2.675 and -1.005 lie slightly nearer
    // zero than written, so rounding the binary value would give 2.67 and -1.00 where 2.68 and
    // -1.01 are wanted. The quantity -0.001 rounds to zero and must show as blank, without a stray
    // minus sign.
    db().forEachRow(QStringLiteral("SELECT '0101', 20.5 + 0.010002136, 0.1 * 88, 3.0 * 1, 0.1234 "
                                   "UNION ALL SELECT '0102', 30003000488.93 * 1, 501.608359806 * 1, 1234.5 * 1, -0.5 "
                                   "UNION ALL SELECT '0103', 30000000000.0 * 1, 2.675 * 1, 0.0 * 1, 1.0 * 1 "
                                   "UNION ALL SELECT '合计', 0.1 + 0.2, -1.005 * 1, -0.001, 0.0"),
                    {}, [&](const db::RowView& row) {
                        grid.appendRow(QStringList{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4)});
                    });
    // Worked by hand: rounded half away from zero on the decimal as the set keeps it.
    const QStringList shown[] = {
        {QStringLiteral("0101"), QStringLiteral("20.51"), QStringLiteral("8.80"), QStringLiteral("3"), QStringLiteral("12.34%")},
        {QStringLiteral("0102"), QStringLiteral("30,003,000,488.93"), QStringLiteral("501.61"), QStringLiteral("1,234.5"),
         QStringLiteral("-50%")},
        {QStringLiteral("0103"), QStringLiteral("30,000,000,000.00"), QStringLiteral("2.68"), QString(), QStringLiteral("100%")},
        {QStringLiteral("合计"), QStringLiteral("0.30"), QStringLiteral("-1.01"), QString(), QString()},
    };
    // Row 0 holds the titles, so shown[r] is grid row r + 1. The screen text is settled first
    // because the same table later serves as the expected print.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            ASSERT_EQ(grid.displayText(r + 1, c), shown[r].at(c)) << r << "," << c;

    const QString path = folder() + QStringLiteral("/figures.xlsx");
    QString error;
    ASSERT_TRUE(ListExport::write(grid, path, &error)) << error.toStdString();
    QString unread;
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, unread);
    ASSERT_TRUE(read) << unread.toStdString();
    // The cells hold rounded values without padding: 8.8, not 8.80, since the places come from the
    // cell's format. The margin stays the ratio 0.1234, as the percent sign belongs to the format
    // too.
    EXPECT_EQ((QStringList{read->cell(1, 1), read->cell(1, 2), read->cell(2, 2), read->cell(1, 4), read->cell(3, 2)}),
              (QStringList{QStringLiteral("20.51"), QStringLiteral("8.8"), QStringLiteral("501.61"), QStringLiteral("0.1234"),
                           QStringLiteral("2.68")}))
        << "the figures shown, not the noise behind them";

    const QString pdf = printWithCalc(path);
    ASSERT_FALSE(pdf.isEmpty()) << "LibreOffice Calc (soffice) converts the export";
    QProcess text;
    // "-layout" keeps the cells of a sheet row on one text line, and the final "-" sends the text
    // to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    QList<QStringList> printed;
    // Splitting at spaces gives one word per cell, which works because no title or figure here
    // contains a space.
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            printed << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<QStringList> expected{titles};
    // A blank cell prints no word, so it is taken out of the expected line too: the 合计 row becomes
    // 合计, 0.30, -1.01.
    for (const QStringList& row : shown) {
        QStringList figures = row;
        figures.removeAll(QString());
        expected << figures;
    }
    EXPECT_EQ(printed, expected) << "each column wide enough to show its figures, none as ###";
}

// Two exports run in one test because the second must start from the folder the first one left
// behind.
TEST_F(ListExportTest, TheDialogOffersTheListsDatedNameInTheDocumentsFolderThenTheLastFolderUsed)
{
    ui::FlexGrid grid;
    fill(grid);
    const QString chosen = folder() + QStringLiteral("/导出");
    QDir().mkpath(chosen);
    // The answer has no suffix, yet the file is expected with .xlsx: the export adds it.
    prompts.answerFile(chosen + QStringLiteral("/即时库存"));
    ASSERT_TRUE(ListExport::exportToExcel(grid, QStringLiteral("库存"), QStringLiteral("即时库存")));
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral("/即时库存.xlsx")));
    // With no file chosen the export returns false, but its request is still logged, and that is
    // what the checks below read.
    prompts.answerFile(QString());
    EXPECT_FALSE(ListExport::exportToExcel(grid, QStringLiteral("库存"), QStringLiteral("货品/明细")));

    QList<ui::FileRequest> asked;
    // The log holds other kinds of prompt as well, so only the save requests are kept, in the
    // order they were made.
    for (const ui::ScriptedPrompts::Entry& e : prompts.log())
        if (e.kind == ui::ScriptedPrompts::Kind::SaveFile)
            asked << e.file;
    ASSERT_EQ(asked.size(), 2);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(asked.at(0).suggestedName, QStringLiteral("即时库存 %1.xlsx").arg(today));
    // A slash in the list's name would split the path, so it becomes an underscore in the
    // suggestion.
    EXPECT_EQ(asked.at(1).suggestedName, QStringLiteral("货品_明细 %1.xlsx").arg(today));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(asked.at(0).startDir == documents || asked.at(0).startDir == QDir::homePath())
        << asked.at(0).startDir.toStdString();
    EXPECT_NE(asked.at(0).startDir, QCoreApplication::applicationDirPath());
    // The start folder is the one of the first answer, though the second list has another name.
    EXPECT_EQ(asked.at(1).startDir, chosen);
}

} // namespace
