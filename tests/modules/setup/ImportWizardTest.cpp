/*
 * Walks the import and export wizard page by page and checks the page it lands on, its labels and
 * what the database holds afterwards. Two next() calls from the welcome page reach the export
 * page, and a third writes the file. For an import, toImportPage() names the file, next() opens
 * the workbook and shows the mapping page, and one more next() stores the rows. File dialogs and
 * messages are answered by the fixture's prompts, so an answer or handler must be set before the
 * call that needs it. The workbooks are either exported by the wizard itself or put together from
 * raw zip parts, which allows broken content.
 */
#include "modules/setup/BasicDataExport.h"
#include "modules/setup/WorkbookReading.h"
#include "modules/setup/clsTAVOSetup.h"
#include "modules/setup/frmErrorMessage.h"
#include "modules/setup/frmInOutport.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "tests/modules/setup/SetupFixture.h"
#include "tests/platform/sheet/ZipWorkbook.h"
#include "tests/support/StoredText.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class ImportWizardTest : public SetupFixture {
protected:
    // Selects an entry by its visible text. findText() gives -1 for a name the list lacks, which
    // clears the selection, so the check catches a misspelt name. ASSERT_GE returns from this
    // helper only; the calling test goes on with its next line.
    static void choose(QComboBox* list, const QString& name)
    {
        list->setCurrentIndex(list->findText(name));
        ASSERT_GE(list->currentIndex(), 0) << name.toStdString();
    }

    // From the welcome page to the import page, for `className` and the file `path`.
    void toImportPage(frmInOutport& w, const QString& className, const QString& path, bool overwrite = false)
    {
        w.next();
        // Export is what the wizard offers unless optIn is checked, so this has to come before the
        // second next(), which picks the page by it.
        w.optIn->setChecked(true);
        w.next();
        ASSERT_EQ(w.currentPage(), frmInOutport::ImportPage);
        choose(w.PC1, className);
        (overwrite ? w.OptImportMode2 : w.OptImportMode1)->setChecked(true);
        // The answer is queued first because the click below asks for the file.
        prompts.answerFile(path);
        w.cmdInButton_Click();
    }

    // The texts of one grid column without its heading row, so list index i is grid row i + 1. A
    // grid with headings only gives an empty list, on which first() and last() must not be called.
    QStringList column(ui::FlexGrid* grid, int col)
    {
        QStringList out;
        for (int row = 1; row < grid->rowCount(); ++row)
            out << grid->text(row, col);
        return out;
    }
};

// A round trip: the exported workbook is edited and imported over the same data, so the expected
// counts follow from the export. 34 rows go out and one is added, which makes 35 on the way back:
// 34 correct and 1 failed.
TEST_F(ImportWizardTest, ExportChangeAndImportBackWithTheFailedRowsListed)
{
    frmInOutport w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("基础数据导入导出向导"));
    EXPECT_EQ(w.PC0->count(), 7);
    w.next();
    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::ExportPage);
    choose(w.PC0, QStringLiteral("货品"));

    // Without a file the export is refused and the wizard stays.
    w.next();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请输入引出文件名称!"));
    EXPECT_EQ(w.currentPage(), frmInOutport::ExportPage);
    // The path is given without an extension; the wizard adds .xlsx and shows the completed name
    // in the text box.
    const QString path = folder() + QStringLiteral("/货品");
    prompts.answerFile(path);
    w.cmdOutButton_Click();
    EXPECT_EQ(w.txtOutFileName->text(), path + QStringLiteral(".xlsx"));
    ASSERT_EQ(prompts.log().last().kind, ui::ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(prompts.log().last().file.suggestedName,
              QStringLiteral("货品 %1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_FALSE(prompts.log().last().file.startDir.isEmpty());
    w.next();
    EXPECT_EQ(w.currentPage(), frmInOutport::ProgressPage);
    EXPECT_EQ(w.Label7->text(), QStringLiteral("导出完成,共导出34条数据"));

    // The operator changes the file: a new name, a new opening quantity, a row with an unknown unit.
    sheet::XlsxReader reader;
    ASSERT_TRUE(reader.open(path + QStringLiteral(".xlsx")));
    sheet::SheetTable table = *reader.sheet(QStringLiteral("Sheet1"));
    // Row 0 holds the headings, so the search starts at 1. If the code is absent, row ends equal
    // to rowCount() and the assertion below stops the test before a wrong row is edited.
    int row = 1;
    while (row < table.rowCount() && table.cell(row, 0) != QLatin1String("0101"))
        ++row;
    ASSERT_LT(row, table.rowCount());
    // Codes stay text, the opening quantity and amount are numbers.
    const QHash<QString, QString> types = zipbook::cellTypes(path + QStringLiteral(".xlsx"));
    // Table rows count from 0 and sheet rows from 1, hence the + 1. Columns shift the same way: K
    // is table column 10, the opening quantity, and L is column 11, the opening amount. K1 is a
    // heading and therefore text.
    const QString line = QString::number(row + 1);
    EXPECT_EQ(types.value(QStringLiteral("A") + line), QStringLiteral("s"));
    EXPECT_EQ(types.value(QStringLiteral("K") + line), QStringLiteral("n"));
    EXPECT_EQ(types.value(QStringLiteral("L") + line), QStringLiteral("n"));
    EXPECT_EQ(types.value(QStringLiteral("K1")), QStringLiteral("s"));
    table.setCell(row, 1, QStringLiteral("贴片电阻（新）"));
    table.setCell(row, 10, QStringLiteral("250"));
    // The cells go by position: code, name, an empty category flag, the parent category, an empty
    // specification and the unit. Only the unit is meant to be refused, so the other filled cells
    // hold acceptable values.
    table.appendRow({QStringLiteral("0999"), QStringLiteral("新货"), QString(), QStringLiteral("线材"), QString(), QStringLiteral("吨")});
    const QString changed = folder() + QStringLiteral("/改过的货品.xlsx");
    ASSERT_TRUE(sheet::XlsxWriter::write(changed, {table}));

    // Back from the progress page returns to the export page, then to the choice.
    w.back();
    EXPECT_EQ(w.currentPage(), frmInOutport::ExportPage);
    // Two steps back, over the choice page to the welcome page, because toImportPage() counts its
    // next() calls from there.
    w.back();
    w.back();
    ASSERT_EQ(w.currentPage(), frmInOutport::Welcome);
    toImportPage(w, QStringLiteral("货品"), changed, true);
    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::Mapping);
    // The overwriting option, OptImportMode2, is the one that reads as mode 0, so the number does
    // not follow the button's name.
    EXPECT_EQ(w.importMode(), 0);
    EXPECT_EQ(w.Label8->text(), QStringLiteral("货品的字段"));
    EXPECT_EQ(w.PC2->currentText(), QStringLiteral("Sheet1"));
    EXPECT_EQ(column(w.fps2, 1).first(), QStringLiteral("代码"));
    EXPECT_EQ(column(w.fps2, 1).size(), 12);
    // mid(2, 2) takes the third and fourth field names, which together with the last one pin the
    // order of the field list without spelling out the whole of it.
    EXPECT_EQ(column(w.fps3, 0).mid(2, 2), (QStringList{QStringLiteral("是否为分类"), QStringLiteral("所属分类")}));
    EXPECT_EQ(column(w.fps3, 0).last(), QStringLiteral("初始金额"));

    // 上移 on the first row and 下移 on the last change nothing; a move down and up restores the order.
    const QStringList order = column(w.fps2, 2);
    w.fps2->setCurrentRow(1);
    w.cmdUp_Click();
    w.fps2->setCurrentRow(12);
    w.cmdDown_Click();
    // The selection follows the moved row from 3 to 4, so cmdUp_Click() can take the same row back
    // without selecting it again. In the list, grid row 4 is index 3, and it now holds what was at
    // index 2.
    w.fps2->setCurrentRow(3);
    w.cmdDown_Click();
    EXPECT_EQ(w.fps2->currentRow(), 4);
    EXPECT_EQ(column(w.fps2, 2).at(3), order.at(2));
    w.cmdUp_Click();
    EXPECT_EQ(column(w.fps2, 2), order);

    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::ProgressPage);
    EXPECT_EQ(w.Label7->text(), QStringLiteral("导入完成，其中34条正确，1条失败"));
    EXPECT_TRUE(w.cmdError->isVisibleTo(&w));
    EXPECT_EQ(testing_support::storedRow(db(), QStringLiteral("SELECT fname, fqty FROM icitem WHERE fitemid = 13")),
              QStringLiteral("贴片电阻（新）/250.0"));
    // The stock on hand must be the new opening quantity of 250 plus the movements of the bills
    // already stored: type 3 counts as outgoing, the other types as incoming, and cancelled bills
    // are left out. total() gives 0 instead of null when no line matches, so the sum stays a
    // number.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fqty FROM tblTimeStock WHERE fitemid = 13")).toDouble(),
              250 + db().scalar(QStringLiteral("SELECT total(CASE WHEN h.ftrantype = 3 THEN -e.fqty ELSE e.fqty END) "
                                               "FROM icstockbillentry AS e JOIN icstockbill AS h ON h.finterid = e.finterid "
                                               "WHERE e.fitemid = 13 AND h.fcancellation = 0")).toDouble());

    // Run again: the entries gather in the error window, which only hides when closed.
    w.back();
    ASSERT_EQ(w.currentPage(), frmInOutport::Mapping);
    // The import runs a second time over the same rows, and the unknown unit fails again. One
    // entry from each run makes the two expected below.
    w.next();
    int shown = 0;
    // The handler stands in for the operator: it counts the entries while the window is open and
    // then closes it by its own button. Reading entries() again after that shows that closing did
    // not empty the list.
    prompts.onDialog(QStringLiteral("frmErrorMessage"), [&](QDialog& d) {
        shown = int(static_cast<frmErrorMessage&>(d).entries().size());
        static_cast<frmErrorMessage&>(d).cmdXPClose_Click();
        return 1;
    });
    w.cmdError_Click();
    EXPECT_EQ(shown, 2);
    // The reason gives the row of the sheet, headings included: 1 heading, 34 exported rows and
    // then the added one make 36.
    const QString reason = QStringLiteral("行号：36  计量单位输入不正确：没有“吨”这个计量单位，请输入已有的计量单位，"
                                          "或先在 基础资料 → 其它资料 的“计量单位”里增加它。");
    EXPECT_EQ(w.errorWindow()->entries(), (QStringList{reason, reason}));
}

// The error list keeps its width for short reasons and widens for a long one, so no reason
// is cut off.
TEST_F(ImportWizardTest, AReasonWiderThanTheErrorListShowsWhole)
{
    // The same window is shown twice, first with a short reason and then with a long one added
    // while it is hidden, so the two widths can be compared on one grid.
    frmErrorMessage errors;
    errors.addEntry(QStringLiteral("行号：3  最低库存输入不正确：不能是负数，请输入 0 或更大的数。"));
    errors.show();
    const int designed = errors.fps1->columnWidthTwips(0);
    EXPECT_EQ(designed, 9000);
    errors.hide();
    const QString wide = QStringLiteral("行号：4  计量单位输入不正确：没有“一箱二十四瓶装的纸箱”这个计量单位，请输入已有的计量单位，"
                                        "或先在 基础资料 → 其它资料 的“计量单位”里增加它。");
    errors.addEntry(wide);
    errors.show();
    EXPECT_GT(errors.fps1->columnWidthTwips(0), designed);
    // Being wider than before is not enough, as the text could still be cut. This compares pixels
    // with pixels: the column in the view against the advance of the text in the view's own font.
    EXPECT_GE(errors.fps1->view()->columnWidth(0), errors.fps1->view()->fontMetrics().horizontalAdvance(wide));
}

// Four damaged files and one good one whose texts are stored inside the cells. Damage that
// prevents the workbook from opening keeps the wizard on the import page; damage found while
// reading the sheet shows the mapping page with nothing in it.
TEST_F(ImportWizardTest, HostileFilesGiveAClearMessageOrAWholeImport)
{
    const QString csv = folder() + QStringLiteral("/供应商.xlsx");
    {
        // The block ends the life of the QFile, which flushes and closes it before the wizard
        // opens the path.
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("代码,名称\nS1,供应商\n");
    }
    const QByteArray rows = zipbook::inlineRow(1, {QStringLiteral("代码"), QStringLiteral("名称")})
        + zipbook::inlineRow(2, {QStringLiteral("S901"), QStringLiteral("内联供应商")});
    const QString inlineOnly = folder() + QStringLiteral("/内联.xlsx");
    zipbook::write(inlineOnly, zipbook::oneSheet(rows));
    const QString bomb = folder() + QStringLiteral("/炸弹.xlsx");
    zipbook::write(bomb, zipbook::oneSheet(rows));
    // 0xF0000000 is 4026531840 bytes, about 3.75 GiB, declared for a part that really holds the
    // two short rows above. The refusal is thus tested without building a huge file.
    zipbook::declareUnpackedSize(bomb, "xl/worksheets/sheet1.xml", 0xF0000000u);
    // Headings and the first row from the shared strings; a later code refers past their end.
    const QByteArray sharedRows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
                                  R"(<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c></row>)"
                                  R"(<row r="3"><c r="A3" t="s"><v>99999</v></c><c r="B3" t="s"><v>3</v></c></row>)";
    // The strings are numbered from 0, so the valid indexes are 0 to 3. Rows 1 and 2 use these
    // four, while A3 asks for 99999.
    const QByteArray strings = "<sst><si><t>代码</t></si><si><t>名称</t></si><si><t>S902</t></si><si><t>共享供应商</t></si></sst>";
    zipbook::Entries farIndex = zipbook::oneSheet(sharedRows);
    farIndex.append({"xl/sharedStrings.xml", strings});
    const QString pastTheEnd = folder() + QStringLiteral("/越界.xlsx");
    zipbook::write(pastTheEnd, farIndex);
    zipbook::Entries cutShort = zipbook::oneSheet(sharedRows);
    // The closing tags take 15 bytes, so dropping 20 also removes 5 bytes of the last name. At
    // three bytes a character in UTF-8 this ends the part inside a character as well as inside an
    // element.
    cutShort.append({"xl/sharedStrings.xml", strings.left(strings.size() - 20)});
    const QString truncated = folder() + QStringLiteral("/截断.xlsx");
    zipbook::write(truncated, cutShort);

    // An empty message means that no message at all may appear, not that the text goes unchecked.
    // An empty status only skips the check of the label.
    struct Case { QString path; int page; const char* message; const char* status; };
    const Case cases[] = {
        {csv, frmInOutport::ImportPage, "不是 Excel 工作簿", ""},
        {bomb, frmInOutport::Mapping, "解压后过大", ""},
        {pastTheEnd, frmInOutport::Mapping, "单元格A3引用的共享文本“99999”不存在", ""},
        {truncated, frmInOutport::ImportPage, "“xl/sharedStrings.xml”部分已损坏", ""},
        {inlineOnly, frmInOutport::ProgressPage, "", "导入完成，其中1条正确，0条失败"},
    };
    for (const Case& c : cases) {
        // Messages of the previous file are dropped and the wizard below is new, so a case cannot
        // pass on what an earlier one left behind.
        prompts.clear();
        frmInOutport w;
        toImportPage(w, QStringLiteral("供应商"), c.path);
        w.next();
        // Only the good file needs the second step, from the mapping page into the import itself.
        if (c.page == frmInOutport::ProgressPage)
            w.next();
        EXPECT_EQ(w.currentPage(), c.page) << c.path.toStdString();
        if (c.page == frmInOutport::Mapping) {
            // The sheet failed: nothing to arrange and no import to start.
            EXPECT_EQ(w.buffer().rowCount(), 0);
            EXPECT_EQ(w.fps2->rowCount(), 1);
            EXPECT_FALSE(w.nextButton()->isEnabled());
            // The field list comes from the chosen class and not from the sheet, so the seven
            // supplier fields and the heading are there even though reading failed.
            EXPECT_EQ(w.fps3->rowCount(), 1 + 7);
        }
        if (QByteArray(c.message).isEmpty()) {
            EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8(c.message))) << prompts.lastMessage().toStdString();
        }
        if (!QByteArray(c.status).isEmpty())
            EXPECT_EQ(w.Label7->text(), QString::fromUtf8(c.status));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fname FROM tblSupply WHERE fnumber = 'S901'")).toString(), QStringLiteral("内联供应商"));
    // S902 stood in a sound row ahead of the bad reference in A3. Its absence shows that one
    // unreadable cell gives up the whole sheet instead of importing the rows before it.
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT 1 FROM tblSupply WHERE fnumber = 'S902'")).isValid());
}

// A workbook may hold a formula without its last result. Such a cell must fail its row with a
// reason instead of being taken as empty or zero, while a formula with a saved result imports that
// result.
TEST_F(ImportWizardTest, FormulasWithoutASavedResultFailTheirRowsWithTheReason)
{
    const QStringList headings{QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"), QStringLiteral("所属分类"),
                               QStringLiteral("规格型号"), QStringLiteral("计量单位"), QStringLiteral("最低库存"), QStringLiteral("最高库存"),
                               QStringLiteral("采购单价"), QStringLiteral("销售单价"), QStringLiteral("期初数量"), QStringLiteral("期初金额")};
    // Builds one cell with its text inline. The value is inserted as it is, so it must not contain
    // characters that XML needs escaped.
    const auto text = [](const char* cell, const char* value) -> QByteArray {
        return QByteArray("<c r=\"") + cell + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
    };
    // B2 and K3 have a formula but no v element, which is where a saved result would stand. K4 has
    // the same formula as K3 with its result of 100, so the saved value alone makes the
    // difference.
    const QByteArray sheetXml = zipbook::inlineRow(1, headings)
        + "<row r=\"2\">" + text("A2", "F01") + R"(<c r="B2" t="str"><f>"公式"&amp;"货品"</f></c></row>)"
        + "<row r=\"3\">" + text("A3", "F02") + text("B3", "数量公式") + R"(<c r="K3"><f>10*10</f></c></row>)"
        + "<row r=\"4\">" + text("A4", "F03") + text("B4", "有结果") + R"(<c r="K4"><f>10*10</f><v>100</v></c></row>)";
    const QString path = folder() + QStringLiteral("/公式.xlsx");
    zipbook::write(path, zipbook::oneSheet(sheetXml));

    frmInOutport w;
    toImportPage(w, QStringLiteral("货品"), path);
    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::Mapping);
    w.next();
    EXPECT_EQ(w.Label7->text(), QStringLiteral("导入完成，其中1条正确，2条失败"));
    // The second reason names the field 初始数量 and not the sheet's heading 期初数量.
    EXPECT_EQ(w.errorWindow()->entries(),
              (QStringList{QStringLiteral("行号：2  名称是没有计算结果的公式，请在 Excel 中打开该文件并保存后再导入"),
                           QStringLiteral("行号：3  初始数量是没有计算结果的公式，请在 Excel 中打开该文件并保存后再导入")}));
    // The failed rows must leave no item behind, not even one without a name or quantity.
    EXPECT_EQ(rows(QStringLiteral("SELECT a.fnumber FROM tblItem AS a WHERE a.fnumber LIKE 'F0%'")), QStringList{QStringLiteral("F03")});
    EXPECT_EQ(testing_support::storedRow(db(), QStringLiteral("SELECT a.fnumber, g.fqty FROM tblItem AS a JOIN icitem AS g "
                                                               "ON g.fitemid = a.fitemid WHERE a.fnumber = 'F03'")),
              QStringLiteral("F03/100.0"));
}

TEST_F(ImportWizardTest, StoppingTheReadKeepsThePageAndImportsNothing)
{
    const QString path = folder() + QStringLiteral("/供应商.xlsx");
    zipbook::write(path, zipbook::oneSheet(zipbook::inlineRow(1, {QStringLiteral("代码"), QStringLiteral("名称")})
                                           + zipbook::inlineRow(2, {QStringLiteral("S903"), QStringLiteral("停止的供应商")})));
    frmInOutport w;
    toImportPage(w, QStringLiteral("供应商"), path);
    int shown = 0;
    // The hook runs while the wizard lets events through during reading, the moment at which an
    // operator could press the stop button. It also counts the calls in which the reading panel is
    // visible, so the panel is known to have appeared.
    prompts.onPump([&] {
        shown += w.reading()->isVisibleTo(&w) ? 1 : 0;
        w.reading()->stopButton()->click();
    });
    // Stopped while the workbook opens: the wizard stays on the import page.
    w.next();
    EXPECT_EQ(w.currentPage(), frmInOutport::ImportPage);
    EXPECT_EQ(w.PC2->count(), 0);
    EXPECT_GE(shown, 1);
    EXPECT_FALSE(w.reading()->isVisibleTo(&w));
    // The button has to work again after a stop, since the next step repeats the same read from
    // this page.
    EXPECT_TRUE(w.nextButton()->isEnabled());

    // Stopped while the sheet is read: nothing to arrange and no import to start.
    prompts.onPump({});
    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::Mapping);
    // One heading row and the two columns of the sheet.
    EXPECT_EQ(w.fps2->rowCount(), 3);
    prompts.onPump([&] { w.reading()->stopButton()->click(); });
    // Reads the sheet again from the mapping page. The stop must also clear the two columns that
    // the earlier complete read had listed, or an import could start from stale rows.
    w.PC_Click();
    EXPECT_EQ(w.buffer().rowCount(), 0);
    EXPECT_EQ(w.fps2->rowCount(), 1);
    EXPECT_FALSE(w.nextButton()->isEnabled());
    // Stopping is the operator's own choice, so it is not reported as an error.
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();

    // Read whole again, the sheet imports.
    prompts.onPump({});
    w.PC_Click();
    EXPECT_TRUE(w.nextButton()->isEnabled());
    w.next();
    EXPECT_EQ(w.Label7->text(), QStringLiteral("导入完成，其中1条正确，0条失败"));
}

TEST_F(ImportWizardTest, ATypedExportPathIsTaken)
{
    frmInOutport w;
    w.next();
    w.next();
    choose(w.PC0, QStringLiteral("供应商"));
    EXPECT_FALSE(w.txtOutFileName->isReadOnly());
    EXPECT_TRUE(w.txtInFileName->isReadOnly());
    // The typed path has spaces on both sides and no extension. Both are put right before the file
    // is written, and the box then shows the path really used.
    w.txtOutFileName->setText(QStringLiteral("  %1/打出来的  ").arg(folder()));
    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::ProgressPage);
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/打出来的.xlsx")));
    EXPECT_EQ(w.txtOutFileName->text(), folder() + QStringLiteral("/打出来的.xlsx"));
}

// The wizard is walked by the keyboard alone: Enter on 下一步 and on 上一步 presses them.
TEST_F(ImportWizardTest, EnterOnTheWizardsButtonsPressesThem)
{
    frmInOutport w;
    w.show();
    w.activateWindow();
    // Keyboard focus needs an active window, so the keys are sent only once the window system has
    // made it one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.nextButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.nextButton(), Qt::Key_Return);
    EXPECT_EQ(w.currentPage(), 2);
    w.backButton()->setFocus(Qt::TabFocusReason);
    // The keypad's Enter is a different key code from Return, so the two presses cover both keys.
    QTest::keyClick(w.backButton(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.currentPage(), 1);
}

TEST_F(ImportWizardTest, ModuleClassOpensTheWizardForAnAdministratorOnly)
{
    QStringList opened;
    // The handler ends the dialog at once and records its title, so the list shows how often the
    // wizard was opened.
    prompts.onDialog(QStringLiteral("frmInOutport"), [&](QDialog& d) {
        opened << d.windowTitle();
        return 0;
    });
    clsTAVOSetup setup;
    // The wrong code must open nothing. It is told apart from the right one by the list below,
    // which holds one title after two calls.
    setup.imExportData(QStringLiteral("wrong code"));
    setup.imExportData(QString::fromLatin1(IclsTAVOSetup::ImExportDataCode));
    EXPECT_EQ(opened, QStringList{QStringLiteral("基础数据导入导出向导")});

    Session s = session();
    // A changed copy of the session has to be published before the module sees it. With user type
    // 0 the right code leads to the refusal, and the count of opened windows stays at 1.
    s.gUserType = 0;
    publishSession(s);
    setup.imExportData(QString::fromLatin1(IclsTAVOSetup::ImExportDataCode));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("您无此权限！请与系统管理员联系"));
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
