/*
 * The tests build small workbooks entry by entry with the zipbook helpers, open each with an
 * XlsxReader, ask for a sheet by name and compare its cells or the error. Failures come at two
 * stages: open() refuses a file that is no workbook or whose shared strings are unusable, while
 * faults inside a sheet's own part show only when sheet() reads it. Several tests pin down which
 * stage answers. Rows and columns passed to cell() count from 0, while the XML counts rows from 1
 * and letters its columns. Errors are compared with the Chinese text users see, so rewording a
 * message means changing it here too.
 */
#include "platform/sheet/XlsxReader.h"
#include "tests/platform/sheet/ZipWorkbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A workbook as other programs write it: rich-text shared strings with phonetic runs, inline
// strings, numbers, booleans (read as a spreadsheet shows them, TRUE and FALSE), formula results, cells without references and a sheet part
// that is not named after its position.
void writeWorkbook(const QString& path)
{
    // The sheet can be found only by following its links: the name leads to r:id rId7, and rId7
    // leads to a Target that starts with a slash, so it counts from the root of the zip and not
    // from xl/. A reader that guessed sheet1.xml, or put xl/ before the Target, would find
    // nothing.
    zipbook::write(path, {
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="货品" sheetId="1" r:id="rId7"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="worksheet" Target="/xl/worksheets/goods.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml",
         R"(<sst><si><t>代码</t></si><si><r><t>螺</t></r><r><t xml:space="preserve">丝 M3</t></r><rPh><t>ラ</t></rPh></si></sst>)"},
        {"xl/worksheets/goods.xml",
         R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
         R"(<row r="3"><c t="inlineStr"><is><t>inline</t></is></c><c><v>12.5</v></c><c t="b"><v>1</v></c><c t="b"><v>0</v></c><c r="AA3" t="str"><f>A1</f><v>代码</v></c></row></sheetData></worksheet>)"},
    });
}

TEST(XlsxReaderTest, ReadsTheCellKindsOtherProgramsWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.xlsx"));
    writeWorkbook(path);
    sheet::XlsxReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    ASSERT_EQ(reader.sheetNames(), QStringList{QStringLiteral("货品")});
    const std::optional<sheet::SheetTable> goods = reader.sheet(QStringLiteral("货品"), &error);
    // ASSERT, not EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(goods) << error.toStdString();

    struct Case { int row, col; const char* text; };
    // The sheet has no row 2, so index 1 must read as blank and "inline" must stay at index 2. The
    // cells of row 3 without references take the next free columns, 0 to 3, and AA3 then jumps
    // ahead: AA is 1 * 26 + 1 = column 27, index 26. In C1 the two rich-text runs join with the
    // space between them kept, and the phonetic ラ is left out.
    const Case cases[] = {
        {0, 0, "代码"}, {0, 1, ""}, {0, 2, "螺丝 M3"}, {1, 0, ""},
        {2, 0, "inline"}, {2, 1, "12.5"}, {2, 2, "TRUE"}, {2, 3, "FALSE"}, {2, 26, "代码"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(goods->cell(k.row, k.col), QString::fromUtf8(k.text)) << k.row << "," << k.col;
    // An unknown name gives no table at all, which a caller can tell from an empty sheet.
    EXPECT_FALSE(reader.sheet(QStringLiteral("missing"), &error));
}

// A number cell holds a double, written with as many digits as it takes to hold it (Excel: 17;
// Python's openpyxl: the shortest): it reads as the number of at most 15 digits a person typed.
// Text, whatever its digits, reads as it stands.
TEST(XlsxReaderTest, NumberCellsReadAsTheNumberTheirDigitsAreClosestTo)
{
    struct Case {
        const char* cell;
        const char* text;
    };
    // Rounding to 15 significant digits explains the number cases: 63.749999999999993 becomes
    // 63.7500000000000 and so 63.75, and 123456789012345.67 already has 15 digits before its
    // point, so the .67 rounds it up to ...346. A formula's numeric result is treated like a typed
    // number. The last two cases hold the digits of the first one as text and must keep all of
    // them.
    const Case cases[] = {
        {R"(<c r="A1"><v>9.8000000000000007</v></c>)", "9.8"},
        {R"(<c r="A1" t="n"><v>9.800000000000001</v></c>)", "9.8"},
        {R"(<c r="A1"><v>2.5499999999999998</v></c>)", "2.55"},
        {R"(<c r="A1"><v>0.30000000000000004</v></c>)", "0.3"},
        {R"(<c r="A1"><v>63.749999999999993</v></c>)", "63.75"},
        {R"(<c r="A1"><v>123456789012345.67</v></c>)", "123456789012346"},
        {R"(<c r="A1"><v>1.2E-3</v></c>)", "0.0012"},
        {R"(<c r="A1"><v>-0</v></c>)", "0"},
        {R"(<c r="A1"><v>-12</v></c>)", "-12"},
        {R"(<c r="A1"><f>B1*3</f><v>29.400000000000002</v></c>)", "29.4"},
        {R"(<c r="A1" t="inlineStr"><is><t>9.8000000000000007</t></is></c>)", "9.8000000000000007"},
        {R"(<c r="A1" t="str"><f>TEXT(B1,"0.0000000000000000")</f><v>9.8000000000000007</v></c>)", "9.8000000000000007"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("numbers.xlsx"));
        // Each case overwrites the same file, which works because write() truncates it and the
        // reader of the previous case is gone by then. The QByteArray around the first literal is
        // needed: two plain C strings cannot be joined with +.
        zipbook::write(path, zipbook::oneSheet(QByteArray(R"(<row r="1">)") + c.cell + "</row>"));
        sheet::XlsxReader reader;
        QString error;
        ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
        const std::optional<sheet::SheetTable> read = reader.sheet(reader.sheetNames().value(0), &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(read->cell(0, 0), QString::fromUtf8(c.text)) << c.cell;
    }
}

// Each refusal must give its own cause, so that a missing file, a folder and a damaged file are
// not reported alike. The messages are compared whole, not by a fragment.
TEST(XlsxReaderTest, RefusesWhatIsNotAWorkbook)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("text.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
    // Closing flushes the text to disk; the reader opens the file by its path and would otherwise
    // find it empty.
    text.close();
    struct Case {
        QString path;
        const char* error;
    };
    // The last path uses text.xlsx, a plain file, as if it were a folder, which the system reports
    // differently from a file that is missing.
    const Case cases[] = {
        {text.fileName(), "文件不是 Excel 工作簿（.xlsx），或已损坏"},
        {dir.filePath(QStringLiteral("missing.xlsx")), "文件不存在"},
        {dir.path(), "无法打开文件（它是一个文件夹，不是文件）"},
        {dir.filePath(QStringLiteral("text.xlsx/a.xlsx")), "无法打开文件（路径中的某一级不是文件夹）"},
    };
    for (const Case& c : cases) {
        sheet::XlsxReader reader;
        QString error;
        EXPECT_FALSE(reader.open(c.path, &error)) << c.path.toStdString();
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.path.toStdString();
        EXPECT_TRUE(reader.sheetNames().isEmpty());
    }
}

TEST(XlsxReaderTest, HostileFilesAreRefusedWithTheirCauseNeverExhaustingMemory)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        zipbook::Entries entries;
        quint32 declaredSheetSize;   // 0: as written
        const char* cause;           // empty: reads
    };
    // The row numbers sit at the edges where arithmetic goes wrong: -2147483648 is the least int,
    // from which 1 cannot be subtracted, 2147483648 is one more than an int holds, and 0 would
    // become index -1. ZZZZZ is column 12356630, far past XFD, the last one at 16384. The first
    // case is a plain workbook that must still read, so that a reader refusing everything fails
    // too.
    const Case cases[] = {
        {"inline texts, no shared strings", zipbook::oneSheet(zipbook::inlineRow(1, {QStringLiteral("代码")})), 0, ""},
        {"a sheet that unpacks to gigabytes", zipbook::oneSheet(zipbook::inlineRow(1, {QStringLiteral("代码")})),
         0xF0000000u, "解压后过大"},
        {"a row beyond the sheet", zipbook::oneSheet(R"(<row r="99999999"><c><v>1</v></c></row>)"), 0, "超出工作表的范围"},
        {"a row numbered at int's least", zipbook::oneSheet(R"(<row r="-2147483648"><c><v>1</v></c></row>)"), 0, "超出工作表的范围"},
        {"a row numbered past int", zipbook::oneSheet(R"(<row r="2147483648"><c><v>1</v></c></row>)"), 0, "超出工作表的范围"},
        {"a row numbered at the widest least", zipbook::oneSheet(R"(<row r="-9223372036854775808"><c><v>1</v></c></row>)"), 0,
         "超出工作表的范围"},
        {"a row numbered 0", zipbook::oneSheet(R"(<row r="0"><c><v>1</v></c></row>)"), 0, "超出工作表的范围"},
        {"a column beyond the sheet", zipbook::oneSheet(R"(<row r="1"><c r="ZZZZZ1"><v>1</v></c></row>)"), 0, "不在工作表的范围内"},
        {"a cell before any row", zipbook::oneSheet(R"(<c r="A0"><v>1</v></c>)"), 0, "不在工作表的范围内"},
        {"cells spread far apart", zipbook::oneSheet([] {
             // Each cell is within the sheet's range, yet a table filled out to hold them would
             // need 400 * 16384 = 6553600 cells for 400 values. The limit must therefore look at
             // the size of the table, not at the size of the file or the number of cells in it.
             QByteArray xml;
             for (int row = 1; row <= 400; ++row)
                 xml += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"XFD" + QByteArray::number(row) + "\"><v>1</v></c></row>";
             return xml;
         }()), 0, "工作表过大"},
        {"broken XML", zipbook::oneSheet(R"(<row r="1"><c><v>1</v></row>)"), 0, "已损坏"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(++n));
        zipbook::write(path, c.entries);
        // This comes after write() because it patches the headers of a finished zip.
        if (c.declaredSheetSize)
            zipbook::declareUnpackedSize(path, "xl/worksheets/sheet1.xml", c.declaredSheetSize);
        sheet::XlsxReader reader;
        QString error;
        // Opening succeeds even for the bad cases, since their faults lie in the sheet part; the
        // refusal is expected from sheet() below.
        ASSERT_TRUE(reader.open(path, &error)) << c.what << ": " << error.toStdString();
        const std::optional<sheet::SheetTable> table = reader.sheet(QStringLiteral("Sheet1"), &error);
        if (QByteArray(c.cause).isEmpty()) {
            ASSERT_TRUE(table) << c.what << ": " << error.toStdString();
            EXPECT_EQ(table->cell(0, 0), QStringLiteral("代码")) << c.what;
        } else {
            EXPECT_FALSE(table) << c.what;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.cause))) << c.what << ": " << error.toStdString();
        }
    }

    // A text file named .xlsx, and a workbook whose shared strings would unpack to gigabytes.
    QFile csv(dir.filePath(QStringLiteral("goods.xlsx")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("代码,名称\n0101,螺丝\n");
    csv.close();
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    zipbook::Entries entries = zipbook::oneSheet({});
    entries.append(std::pair<QByteArray, QByteArray>("xl/sharedStrings.xml", "<sst/>"));
    zipbook::write(bomb, entries);
    // The entry really holds six bytes, so the refusal has to come from the size its headers
    // state, about 4 GB, before any such amount is unpacked. Unlike an oversized sheet, this is
    // refused by open().
    zipbook::declareUnpackedSize(bomb, "xl/sharedStrings.xml", 0xF0000000u);
    const std::pair<QString, const char*> refused[] = {{csv.fileName(), "不是 Excel 工作簿"}, {bomb, "解压后过大"}};
    for (const auto& [path, cause] : refused) {
        sheet::XlsxReader reader;
        QString error;
        EXPECT_FALSE(reader.open(path, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(cause))) << error.toStdString();
        EXPECT_TRUE(reader.sheetNames().isEmpty());
    }
}

// A workbook whose sheet refers to shared strings, with `shared` as its shared-strings part
// (none when empty).
zipbook::Entries withSharedStrings(const QByteArray& sheetXml, const QByteArray& shared)
{
    zipbook::Entries entries = zipbook::oneSheet(sheetXml);
    // No relationship points to this part, so the tests count on the reader finding it under this
    // path.
    if (!shared.isEmpty())
        entries.append({"xl/sharedStrings.xml", shared});
    return entries;
}

// A1 refers to text 0 and B1 to the index under test, so with a usable shared-strings part the
// error has to name B1.
QByteArray sharedRow(const QByteArray& index)
{
    return R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>)" + index + "</v></c></row>";
}

TEST(XlsxReaderTest, DamagedWorkbooksAreRefusedNamingTheDamage)
{
    QTemporaryDir dir;
    const QByteArray twoStrings = "<sst><si><t>代码</t></si><si><t>名称</t></si></sst>";
    // &b; stands for eight times &a;, which is itself eight characters, so expanding it would give
    // 64. Further levels would multiply in the same way, which is why the declaration itself is
    // refused.
    const QByteArray laughs = R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "哈哈哈哈哈哈哈哈"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
                              R"(<sst><si><t>&b;</t></si><si><t>名称</t></si></sst>)";
    // The part needs enough packed data for damageData() to spoil: it inverts the middle third of
    // the bytes.
    QByteArray manyStrings = "<sst>";
    for (int i = 0; i < 3000; ++i)
        manyStrings += "<si><t>文本" + QByteArray::number(i) + "</t></si>";
    manyStrings += "</sst>";
    zipbook::Entries sheetWithDtd = zipbook::oneSheet({});
    // last() is the sheet's part only because oneSheet() lists it last; changing that order would
    // put this XML into another entry.
    sheetWithDtd.last().second = R"(<!DOCTYPE worksheet [<!ENTITY x "0101">]><worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>&x;</t></is></c></row></sheetData></worksheet>)";

    struct Case {
        const char* what;
        zipbook::Entries entries;
        bool damageShared;      // the packed data of the shared strings overwritten
        bool refusedAtOpen;     // else when the sheet is read
        const char* cause;
    };
    const Case cases[] = {
        {"a text index past the end", withSharedStrings(sharedRow("99999"), twoStrings), false, false,
         "工作表“Sheet1”的单元格B1引用的共享文本“99999”不存在"},
        {"a negative text index", withSharedStrings(sharedRow("-5"), twoStrings), false, false, "单元格B1引用的共享文本“-5”不存在"},
        {"a text index that is no number", withSharedStrings(sharedRow("abc"), twoStrings), false, false, "共享文本“abc”不存在"},
        {"no shared strings part", withSharedStrings(sharedRow("1"), {}), false, false, "没有共享文本部分"},
        {"shared strings cut short", withSharedStrings(sharedRow("1"), "<sst><si><t>代码</t></si><si><t>名"), false, true,
         "“xl/sharedStrings.xml”部分已损坏"},
        {"shared strings defining entities", withSharedStrings(sharedRow("1"), laughs), false, true, "文档类型声明"},
        {"shared strings whose packed data is damaged", withSharedStrings(sharedRow("1"), manyStrings), true, true, "已损坏"},
        {"a sheet defining entities", sheetWithDtd, false, false, "文档类型声明"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(++n));
        zipbook::write(path, c.entries);
        if (c.damageShared)
            zipbook::damageData(path, "xl/sharedStrings.xml");
        sheet::XlsxReader reader;
        QString error;
        const bool opened = reader.open(path, &error);
        // The stage matters as well as the cause: damaged shared strings must stop open(), while a
        // bad index is found only when the cell that uses it is read.
        EXPECT_EQ(opened, !c.refusedAtOpen) << c.what << ": " << error.toStdString();
        if (opened)
            EXPECT_FALSE(reader.sheet(QStringLiteral("Sheet1"), &error)) << c.what;
        // Both calls write to the same string, so this one check serves refusals at either stage.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.cause))) << c.what << ": " << error.toStdString();
        // Nine characters are one more than &a; alone holds, so they could appear in the message
        // only if &b; had been expanded into it.
        EXPECT_FALSE(error.contains(QStringLiteral("哈哈哈哈哈哈哈哈哈"))) << c.what;
    }
}

TEST(XlsxReaderTest, FormulasWithoutASavedResultAreMarkedNotReadAsEmptyValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.xlsx"));
    // A2 has a formula and no v element, so its result is unknown; C2 has an empty v, a saved
    // result that happens to be empty text. E3 belongs to a shared formula and carries neither
    // formula text nor result.
    zipbook::write(path, zipbook::oneSheet(
        R"(<row r="2"><c r="A2"><f>B2&amp;"1"</f></c><c r="B2"><f>10*10</f><v>100</v></c><c r="C2" t="str"><f>""</f><v></v></c>)"
        R"(<c r="D2"><v>7</v></c></row><row r="3"><c r="E3"><f t="shared" si="0"/></c></row>)"));
    sheet::XlsxReader reader;
    ASSERT_TRUE(reader.open(path));
    const std::optional<sheet::SheetTable> table = reader.sheet(QStringLiteral("Sheet1"));
    ASSERT_TRUE(table);
    // Row 3 holds nothing but the formula, and is still part of the table.
    EXPECT_EQ(table->rowCount(), 3);
    struct Case { int row, col; const char* text; bool withoutResult; };
    // A2 and C2 both read as "", so the text alone cannot tell them apart; only the flag does.
    const Case cases[] = {{1, 0, "", true}, {1, 1, "100", false}, {1, 2, "", false}, {1, 3, "7", false}, {2, 4, "", true}};
    for (const Case& k : cases) {
        EXPECT_EQ(table->cell(k.row, k.col), QString::fromUtf8(k.text)) << k.row << "," << k.col;
        EXPECT_EQ(table->isFormulaWithoutResult(k.row, k.col), k.withoutResult) << k.row << "," << k.col;
    }
}

TEST(XlsxReaderTest, AReadReportsItsProgressAndStopsWhenAsked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    QByteArray rows;
    // The sheet must be long enough for more than two progress reports, or the stop at the third
    // call below would never be reached.
    for (int row = 1; row <= 20000; ++row)
        rows += zipbook::inlineRow(row, {QStringLiteral("货品%1").arg(row), QString::number(row)});
    zipbook::write(path, zipbook::oneSheet(rows));

    sheet::XlsxReader reader;
    ASSERT_TRUE(reader.open(path));
    QList<std::pair<qint64, qint64>> told;
    // Returning true lets the read go on. The pairs are kept to check that the first report comes
    // before the end and the last one has done equal to total.
    const std::optional<sheet::SheetTable> whole = reader.sheet(QStringLiteral("Sheet1"), nullptr, [&](qint64 done, qint64 total) {
        told.append({done, total});
        return true;
    });
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rowCount(), 20000);
    ASSERT_GT(told.size(), 2);
    EXPECT_LT(told.first().first, told.first().second);
    EXPECT_EQ(told.last().first, told.last().second);

    int calls = 0;
    QString error;
    // The third call returns false. The count must then stay at 3, as the reader may not ask again
    // after being told to stop, and the error is the Cancelled constant, so a caller can tell a
    // stop from a damaged file.
    EXPECT_FALSE(reader.sheet(QStringLiteral("Sheet1"), &error, [&](qint64, qint64) { return ++calls < 3; }));
    EXPECT_EQ(error, sheet::XlsxReader::Cancelled);
    EXPECT_EQ(calls, 3);
}

} // namespace
