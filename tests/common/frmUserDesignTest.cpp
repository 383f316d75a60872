/*
 * Exercises the print template designer window from opening to closing, for bills, reports and
 * user reports. A test writes a work file, opens the window on it, types a title without
 * committing it, runs a command, and then looks in three places: the work file, the template row
 * in the account set and the log of scripted prompts. Answers and dialog handlers must be queued
 * before the command, because the prompts come up while it runs. The title serves as the mark by
 * which a design is recognised wherever it ends up. Bill designs that are to be stored run under
 * OwnersDesignWindow.
 */
#include "common/FieldDescriptions.h"
#include "common/PrintTemplateStore.h"
#include "common/Session.h"
#include "common/windows/frmFieldDescription.h"
#include "common/windows/frmUserDesign.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/DesignerWidget.h"
#include "platform/report/PropertyPanel.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/InjectedFault.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {

using Edition = frmUserDesign::Edition;
using Entry = ui::ScriptedPrompts::Entry;

const QString kAskSave = QStringLiteral("单据模板已经更改,是否保存?");
const QString kSaved = QStringLiteral("保存成功!");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing work file shows up as a wrong
    // title and not as an error here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT leaves only the function it stands in and needs a void return type; the calling test
    // goes on after a failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString titleOf(const QByteArray& bytes)
{
    const std::optional<rk::Template> t = rk::TemplateIo::fromJson(bytes, nullptr);
    // The marker text differs from the titles the tests expect, so damaged bytes fail the
    // comparison with a readable message.
    return t ? t->title : QStringLiteral("<unreadable>");
}

// A template stored by the designer: its edition, its target and the names its row keeps.
struct StoreCase {
    Edition edition;
    // This is matched against ftypeid for a bill and against finterid for a report.
    int id;
    QString fileName;
    QString name;
    // True saves through the tool bar, false through the menu.
    bool byToolbar;
};

// The administrator logged in (on a server, as a clerk's program logs in), with a data folder of
// the test's own for the work files.
class UserDesignWindow : public testing_support::LoggedInFixture {
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        m_dataHome = qgetenv("XDG_DATA_HOME");
        // The window's default work files lie below this folder, so they stay within the test's
        // own directory; the test of design() checks that path.
        qputenv("XDG_DATA_HOME", QDir(folder()).filePath(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override
    {
        // Put back before the base class tears down, so that the next test in the process starts
        // with the former value.
        qputenv("XDG_DATA_HOME", m_dataHome);
        LoggedInFixture::TearDown();
    }

    QString workFile() const { return QDir(folder()).filePath(QStringLiteral("work.grf")); }
    std::unique_ptr<frmUserDesign> open(Edition edition, int target, const QByteArray& bytes)
    {
        // The bytes have to be on disk before the window is built, because the window is given
        // only the path.
        writeFile(workFile(), bytes);
        return std::make_unique<frmUserDesign>(edition, target, workFile());
    }
    // The stored template of the target, or the shipped default where the set holds none.
    std::unique_ptr<frmUserDesign> openStored(Edition edition, int target)
    {
        // A user report has no table of its own here and falls to the report table, so its target
        // 1 looks for report 1 as a starting design.
        const auto table = edition == Edition::Bill ? PrintTemplateStore::Table::Bill : PrintTemplateStore::Table::Report;
        const std::optional<QByteArray> bytes = PrintTemplateStore::storedContent(db(), table, target);
        // The fallback is the user report default for each edition, bills included. That is enough
        // here, as the tests need some design to open and not a particular one.
        return open(edition, target, bytes.value_or(rk::TemplateIo::toJson(rk::DefaultTemplates::userReport())));
    }
    // Types into the title editor of the property sheet without committing, as an operator
    // who then clicks a command.
    static void typeTitle(frmUserDesign& window, const QString& title)
    {
        auto* edit = qobject_cast<QLineEdit*>(window.designer()->properties()->editor(QStringLiteral("标题")));
        ASSERT_NE(edit, nullptr);
        // setText() changes the editor without the end of editing that Enter or a loss of focus
        // brings. A command that ignored pending edits would therefore save the old title.
        edit->setText(title);
    }
    QString storedTitle(Edition edition, int id)
    {
        // The two tables differ in their key column as well as in their name.
        const QString sql = edition == Edition::Bill ? QStringLiteral("SELECT fcontent FROM tblBillPrint WHERE ftypeid = ?")
                                                     : QStringLiteral("SELECT fcontent FROM tblReportPrint WHERE finterid = ?");
        return titleOf(db().scalar(sql, {id}).toByteArray());
    }
    QString allStoredTemplates()
    {
        // Both tables are folded into one hex string, so comparing it before and after shows a
        // change in any stored template. Each table must hold some content: group_concat over
        // nothing is NULL, and NULL joined with || makes the whole result NULL.
        return db().scalar(QStringLiteral("SELECT (SELECT group_concat(hex(fcontent)) FROM tblBillPrint) || '|' || "
                                          "(SELECT group_concat(hex(fcontent)) FROM tblReportPrint)"))
            .toString();
    }
    QList<Entry> entries(ui::ScriptedPrompts::Kind kind) const
    {
        QList<Entry> out;
        for (const Entry& e : prompts.log())
            if (e.kind == kind)
                out << e;
        return out;
    }
    void useOperator(const QString& rights)
    {
        // The session is copied, changed and published as a whole, so its connection and title
        // stay as they were. The rights are codes with a comma before and after each.
        Session s = session();
        s.gUserType = 0;
        s.rights = rights;
        publishSession(s);
    }

    // Saves the stored template of `c` retitled, by its tool bar or its menu, and finds the row
    // keeping its names, the work file and the set holding the design, and 保存成功.
    void storesKeepingTheRowsNames(const StoreCase& c)
    {
        auto window = openStored(c.edition, c.id);
        typeTitle(*window, QStringLiteral("重新设计"));
        if (c.byToolbar)
            window->toolbar()->byKey(QStringLiteral("Save"))->trigger();
        else
            window->menuAction(QStringLiteral("MenuSaleToModule"))->trigger();

        // The pending title must have reached both places, the file and the row.
        EXPECT_EQ(titleOf(readFile(workFile())), QStringLiteral("重新设计"));
        EXPECT_EQ(storedTitle(c.edition, c.id), QStringLiteral("重新设计"));
        const db::Recordset rs = db().query(
            c.edition == Edition::Bill ? QStringLiteral("SELECT fFileName, fViewName FROM tblBillPrint WHERE ftypeid = ?")
                                       : QStringLiteral("SELECT fFileName, fReportName FROM tblReportPrint WHERE finterid = ?"),
            {c.id});
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.text(QStringLiteral("fFileName")), c.fileName);
        // The second column is read by position because its name differs between the tables:
        // fViewName for bills, fReportName for reports.
        EXPECT_EQ(rs.value(1).toString(), c.name);
        // Exactly one prompt also rules out a question or a warning before the success message.
        ASSERT_EQ(prompts.log().size(), 1);
        EXPECT_EQ(prompts.log().first().text, kSaved);
        EXPECT_EQ(prompts.log().first().icon, ui::Icon::Information);
        EXPECT_EQ(prompts.log().first().title, session().msgTitle);
        EXPECT_FALSE(window->isDirty());
    }

    // Closing by the tool bar, the menu or Esc asks whether to save where the design changed,
    // and saves on yes, for the cases of `editions`.
    void closingAsksWhereTheEditionSaysSo(const QList<Edition>& editions)
    {
        enum class Close { Toolbar, Menu, Escape };
        // An empty answer means that no question may come up. saved tells whether the work file,
        // and the row where there is one, must have changed.
        struct Case { Edition edition; bool edit; Close by; std::optional<ui::Answer> answer; bool saved; };
        const Case cases[] = {
            {Edition::Bill, true, Close::Toolbar, ui::Answer::Yes, true},
            {Edition::Bill, true, Close::Menu, ui::Answer::No, false},
            {Edition::Bill, false, Close::Escape, std::nullopt, false},
            {Edition::Report, true, Close::Toolbar, ui::Answer::No, false},
            {Edition::Report, true, Close::Escape, ui::Answer::Yes, true},
            {Edition::Report, false, Close::Menu, std::nullopt, false},
            {Edition::UserReport, true, Close::Escape, ui::Answer::Yes, true},
            {Edition::UserReport, true, Close::Menu, ui::Answer::No, false},
        };
        int n = 0;
        for (const Case& c : cases) {
            // The counter moves before the filter, so the number in a failure trace is the case's
            // place in the table whichever editions are run.
            SCOPED_TRACE(++n);
            if (!editions.contains(c.edition))
                continue;
            prompts.clear();
            // Bills and user reports open target 1, reports open 62.
            const int id = c.edition == Edition::Report ? 62 : 1;
            auto window = openStored(c.edition, id);
            // Taken after opening, since openStored() has just written the file; a difference
            // later can come only from the window.
            const QByteArray workBefore = readFile(workFile());
            const QString storedBefore = storedTitle(c.edition, id);
            // The number keeps the titles apart, as saves last from case to case. The first case
            // stores the title ending in 1; the second types the one ending in 2, answers no, and
            // must still find 1.
            const QString edited = QStringLiteral("关闭前的修改%1").arg(n);
            if (c.edit)
                typeTitle(*window, edited);
            // Queued before closing, because the question is asked and answered inside the
            // trigger.
            if (c.answer)
                prompts.answer(*c.answer);
            // The window must be visible first for the later check that it has closed to mean
            // anything.
            window->show();
            switch (c.by) {
            case Close::Toolbar: window->toolbar()->byKey(QStringLiteral("Exit"))->trigger(); break;
            case Close::Menu: window->menuAction(QStringLiteral("MenuFileExit"))->trigger(); break;
            // QDialog turns Esc into reject(), so calling it takes the same way without sending a
            // key event.
            case Close::Escape: window->reject(); break;
            }
            EXPECT_FALSE(window->isVisible()) << "closing is never cancelled";

            const QList<Entry> asked = entries(ui::ScriptedPrompts::Kind::Message);
            // Asked and expected must agree in both directions: a missing question fails, and so
            // does one for an unchanged design.
            ASSERT_EQ(!asked.isEmpty(), c.answer.has_value());
            if (c.answer) {
                EXPECT_EQ(asked.first().text, kAskSave);
                EXPECT_EQ(asked.first().icon, ui::Icon::Question);
                EXPECT_EQ(asked.first().buttons, ui::Buttons::YesNo);
                EXPECT_EQ(asked.first().title, session().msgTitle);
            }
            const bool workChanged = readFile(workFile()) != workBefore;
            EXPECT_EQ(workChanged, c.saved);
            // A user report has no row in the set, so for it the work file is the whole evidence.
            if (c.edition != Edition::UserReport)
                EXPECT_EQ(storedTitle(c.edition, id), c.saved ? edited : storedBefore);
        }
    }

private:
    QByteArray m_dataHome;
};

TEST_F(UserDesignWindow, EditionsDifferInCaptionMenusAndSaveAsFilter)
{
    // billMenus tells whether the view and field description commands exist; menuAction() gives
    // null where they do not.
    struct Case { Edition edition; QString caption; bool billMenus; QString filter; };
    const Case cases[] = {
        {Edition::Bill, QStringLiteral("单据打印格式设计器"), true, QStringLiteral("单据打印模板文件(*.grf)|*.grf")},
        {Edition::Report, QStringLiteral("单据打印模板设计器"), false, QStringLiteral("打印模板文件(*.grf)|*.grf")},
        {Edition::UserReport, QStringLiteral("单据打印模板设计器"), false, QStringLiteral("单据打印模板文件(*.grf)|*.grf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + (c.billMenus ? " bill" : ""));
        prompts.clear();
        auto window = openStored(c.edition, 1);
        EXPECT_EQ(window->windowTitle(), c.caption);
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);

        QStringList file;
        // The menu is flattened into one line, with each text followed by its shortcut and a
        // separator as a dash, so order, wording and keys are checked in a single comparison.
        for (const QAction* a : window->findChild<QMenu*>(QStringLiteral("MenuFile"))->actions())
            file << (a->isSeparator() ? QStringLiteral("-") : a->text() + a->shortcut().toString());
        EXPECT_EQ(file.join(QLatin1Char(' ')), QStringLiteral("保存Ctrl+S 另存为文件Ctrl+A - 打印预览 页面设置 - 退出"));
        for (const char* name : {"MenuNormalView", "MenuPageView", "MenuFieldDescription"})
            EXPECT_EQ(window->menuAction(QLatin1String(name)) != nullptr, c.billMenus) << name;
        if (c.billMenus)
            EXPECT_EQ(window->menuAction(QStringLiteral("MenuFieldDescription"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        for (const char* key : {"Save", "Preview", "Exit"})
            EXPECT_NE(window->toolbar()->byKey(QLatin1String(key)), nullptr) << key;

        // An empty file name stands for a cancelled file dialog.
        prompts.answerFile(QString());
        EXPECT_FALSE(window->saveAs());
        const QList<Entry> dialogs = entries(ui::ScriptedPrompts::Kind::SaveFile);
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs.first().text, c.filter);
        // messages() does not include the file dialog, which the log holds as an entry of its own
        // kind.
        EXPECT_TRUE(prompts.messages().isEmpty()) << "a cancelled save as writes and says nothing";
    }
}

// A bill's print template is the owner's to store on a server set.
class OwnersDesignWindow : public UserDesignWindow {
protected:
    bool ownersWork() const override { return true; }
};

TEST_F(UserDesignWindow, SaveStoresTheDesignKeepingTheRowsNames)
{
    storesKeepingTheRowsNames({Edition::Report, 62, QStringLiteral("收发单据汇总表.grf"), QStringLiteral("收发单据汇总表"), true});
}

TEST_F(OwnersDesignWindow, SaveStoresABillsDesignKeepingTheRowsNames)
{
    storesKeepingTheRowsNames({Edition::Bill, 1, QStringLiteral("采购入库单.grf"), QStringLiteral("vGIn"), false});
}
TEST_F(UserDesignWindow, UserReportSaveWritesOnlyTheWorkFileAndSaysNothing)
{
    const QString before = allStoredTemplates();
    // Target 0 names no row, and the window gets its design entirely from the work file.
    auto window = open(Edition::UserReport, 0, rk::TemplateIo::toJson(rk::DefaultTemplates::userReport()));
    typeTitle(*window, QStringLiteral("我的报表"));
    EXPECT_TRUE(window->save());
    EXPECT_EQ(titleOf(readFile(workFile())), QStringLiteral("我的报表"));
    EXPECT_EQ(allStoredTemplates(), before);
    // The whole log is checked and not just the messages, so no dialog may have come up either.
    EXPECT_TRUE(prompts.log().isEmpty());
    EXPECT_FALSE(window->isDirty());
}

TEST_F(OwnersDesignWindow, AFailedStoreShowsTheErrorAndKeepsTheRowAndTheDesignUnsaved)
{
    // The fault hits UPDATE, as the bill's row already exists and saving changes it. Its own error
    // text lets the test recognise this failure in the warning.
    const testing_support::InjectedFault fault(db(), QStringLiteral("tblBillPrint"), QStringLiteral("UPDATE"), QString(),
                                               QStringLiteral("模板表只读"));
    const QByteArray row = db().scalar(QStringLiteral("SELECT fcontent FROM tblBillPrint WHERE ftypeid = 1")).toByteArray();
    auto window = openStored(Edition::Bill, 1);
    typeTitle(*window, QStringLiteral("存不进去"));
    EXPECT_FALSE(window->save());
    ASSERT_EQ(prompts.log().size(), 1);
    EXPECT_TRUE(prompts.log().first().text.contains(QStringLiteral("模板表只读")));
    EXPECT_EQ(prompts.log().first().icon, ui::Icon::Warning);
    // The row is compared byte for byte, which would also catch a change that left the title
    // alone.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fcontent FROM tblBillPrint WHERE ftypeid = 1")).toByteArray(), row);
    // The work file is written before the store, so it has the new title although the row was
    // refused.
    EXPECT_EQ(titleOf(readFile(workFile())), QStringLiteral("存不进去")) << "the work file keeps the design";
    EXPECT_TRUE(window->isDirty()) << "closing must still offer to save";
}

TEST_F(UserDesignWindow, AnUnwritableWorkFileStopsTheSaveBeforeTheStore)
{
    const QString blocker = QDir(folder()).filePath(QStringLiteral("blocker"));
    // A plain file in the place of a folder makes the path below it impossible to create, whatever
    // permissions the test runs with.
    writeFile(blocker, "a file where a folder should be");
    const QString before = allStoredTemplates();
    // Built directly, because open() would first try to write the work file and fail the test
    // there.
    frmUserDesign window(Edition::Bill, 1, QDir(blocker).filePath(QStringLiteral("DesignTemp.grf")));
    typeTitle(window, QStringLiteral("无处可存"));
    EXPECT_FALSE(window.save());
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_FALSE(prompts.messages().contains(kSaved));
    // No template may have changed: the file comes first in a save, and its failure must end it.
    EXPECT_EQ(allStoredTemplates(), before);
    EXPECT_TRUE(window.isDirty());
}

TEST_F(UserDesignWindow, ClosingAsksWhereTheEditionSaysSo)
{
    closingAsksWhereTheEditionSaysSo({Edition::Report, Edition::UserReport});
}

TEST_F(OwnersDesignWindow, ClosingABillsDesignAsks)
{
    closingAsksWhereTheEditionSaysSo({Edition::Bill});
}

TEST_F(UserDesignWindow, SaveAsWritesACopyAndLeavesTheDesignUnsaved)
{
    const QString before = allStoredTemplates();
    auto window = openStored(Edition::Bill, 1);
    typeTitle(*window, QStringLiteral("副本"));
    const QString copy = QDir(folder()).filePath(QStringLiteral("副本.grf"));
    // An existing file at the target shows that the export replaces the content.
    writeFile(copy, "older file");
    prompts.answerFile(copy);
    window->menuAction(QStringLiteral("MenuFileSaveAS"))->trigger();
    EXPECT_EQ(titleOf(readFile(copy)), QStringLiteral("副本")) << "the pending edit is in the copy, over the old file";
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("文件导出成功!"));
    // An export is not a save. The design stays changed, so closing would still ask about it.
    EXPECT_TRUE(window->isDirty());
    EXPECT_EQ(allStoredTemplates(), before);

    // The copy just written is a file, so a path that treats it as a folder cannot be written.
    const QString blocked = QDir(folder()).filePath(QStringLiteral("副本.grf/x.grf"));
    prompts.answerFile(blocked);
    EXPECT_FALSE(window->saveAs());
    // The one success message is from the first export, since the log is not cleared in between.
    EXPECT_EQ(prompts.messages().count(QStringLiteral("文件导出成功!")), 1) << "no success for a failed write";
    EXPECT_EQ(prompts.log().last().icon, ui::Icon::Warning);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("无法写入文件“%1”：路径中的某一级不是文件夹").arg(blocked));
}

TEST_F(UserDesignWindow, PreviewShowsTheDesignAndPageSetupChangesIt)
{
    auto window = openStored(Edition::Report, 62);
    typeTitle(*window, QStringLiteral("预览标题"));
    QString caption;
    // The handler takes the place of the operator: it notes the caption and ends the preview. The
    // caption holds the typed title only if the pending edit was taken in before the preview.
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog& d) {
        caption = d.windowTitle();
        return int(QDialog::Rejected);
    });
    window->toolbar()->byKey(QStringLiteral("Preview"))->trigger();
    EXPECT_EQ(caption, QStringLiteral("打印预览 - 预览标题"));

    // The title edit has made the design dirty. After toBytes() it counts as unchanged, so the
    // flag checked at the end can come only from the page setup.
    window->report()->toBytes();
    ASSERT_FALSE(window->isDirty());
    prompts.onDialog(QStringLiteral("rkPageSetupDialog"), [](QDialog& d) {
        // The orientation is set on the dialog's printer, which is where the window reads the
        // operator's choice from once the dialog is accepted.
        static_cast<QPageSetupDialog&>(d).printer()->setPageOrientation(QPageLayout::Portrait);
        return int(QDialog::Accepted);
    });
    window->menuAction(QStringLiteral("MenuPrintSetup"))->trigger();
    EXPECT_EQ(window->report()->tmpl().page.orientation, QPageLayout::Portrait);
    EXPECT_TRUE(window->isDirty());
}

TEST_F(UserDesignWindow, ViewMenuSwitchesBetweenNormalAndPageView)
{
    auto window = openStored(Edition::Bill, 1);
    QAction* normal = window->menuAction(QStringLiteral("MenuNormalView"));
    QAction* page = window->menuAction(QStringLiteral("MenuPageView"));
    EXPECT_TRUE(normal->isChecked());
    EXPECT_FALSE(page->isChecked());
    EXPECT_EQ(window->designer()->viewMode(), rk::DesignerWidget::ViewMode::Normal);
    page->trigger();
    EXPECT_EQ(window->designer()->viewMode(), rk::DesignerWidget::ViewMode::Page);
    // The two entries exclude each other: choosing one has to clear the check mark of the other.
    EXPECT_FALSE(normal->isChecked());
    normal->trigger();
    EXPECT_EQ(window->designer()->viewMode(), rk::DesignerWidget::ViewMode::Normal);
    EXPECT_TRUE(normal->isChecked());
    EXPECT_FALSE(page->isChecked());
    // Switching the view is not an edit, so closing afterwards must not ask to save.
    EXPECT_FALSE(window->isDirty());
}

TEST_F(UserDesignWindow, FieldDescriptionListsTheViewFieldsOfTheKind)
{
    struct Case { int kind; int rows; };
    // The expected count comes from the same reader the list is meant to show. Kind 77 stands for
    // a kind without fields.
    const Case cases[] = {{1, int(readFieldDescriptions(db(), 1).size())}, {77, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both kinds open the bill template of kind 1, so that only the field list depends on the
        // kind.
        auto window = open(Edition::Bill, c.kind, rk::TemplateIo::toJson(rk::DefaultTemplates::bill(1)));
        // -1 tells a dialog that never opened from one that opened with an empty list.
        int rows = -1;
        QString supplier;
        prompts.onDialog(QStringLiteral("frmFieldDescription"), [&](QDialog& d) {
            const ui::FlexGrid* grid = static_cast<frmFieldDescription&>(d).grid();
            // The heading row is not a field.
            rows = grid->rowCount() - 1;
            for (int r = 1; r < grid->rowCount(); ++r)
                if (grid->text(r, 1) == QLatin1String("fsupplyidNumber"))
                    supplier = grid->text(r, 2);
            return int(QDialog::Accepted);
        });
        window->menuAction(QStringLiteral("MenuFieldDescription"))->trigger();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(supplier, c.kind == 1 ? QStringLiteral("供应商编码") : QString());
    }
    // Guards the comparison above, which would also hold if the reader found nothing and the list
    // were empty.
    ASSERT_GT(cases[0].rows, 10);
}

TEST_F(UserDesignWindow, FieldDescriptionWithoutTheAccountSetShowsNoList)
{
    // Opened while the set is still there; the path is changed afterwards, so it is the menu
    // command that meets the missing file.
    auto window = openStored(Edition::Bill, 1);
    Session s = session();
    s.connection.filePath = QDir(folder()).filePath(QStringLiteral("gone.qv"));
    publishSession(s);
    window->menuAction(QStringLiteral("MenuFieldDescription"))->trigger();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().startsWith(QStringLiteral("账套文件不存在："))) << prompts.messages().first().toStdString();
}

TEST_F(UserDesignWindow, ABillsLayoutIsDesignedByTheOwnerOfAServerSetAlone)
{
    useOperator(QStringLiteral(",A01,W02,"));
    bool opened = false;
    // The handler is registered through a function because it is needed again after
    // prompts.clear() further down.
    const auto watch = [&] {
        prompts.onDialog(QStringLiteral("frmUserDesign"), [&](QDialog&) {
            opened = true;
            return int(QDialog::Rejected);
        });
    };
    watch();
    frmUserDesign::design(Edition::Bill, 1);
    // The same operator gets the designer on a local set and a refusal on a server, so the test
    // holds in both kinds of run.
    EXPECT_EQ(opened, !onServer());
    if (onServer()) {
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.messages().first().startsWith(QStringLiteral("“设计单据打印模板”是服务器上账套的管理工作，只有账套数据库的所有者")))
            << prompts.messages().first().toStdString();
    }
    // A report's layout stays every operator's.
    opened = false;
    prompts.clear();
    watch();
    frmUserDesign::design(Edition::Report, 63);
    EXPECT_TRUE(opened);
}

TEST_F(OwnersDesignWindow, DesignOpensTheTargetsOwnTemplateOrItsDefault)
{
    struct Case { Edition edition; int target; QString title; };
    const Case cases[] = {
        {Edition::Bill, 3, QStringLiteral("生产领料单")},
        {Edition::Bill, 6, rk::DefaultTemplates::bill(6).title},      // row without content
        {Edition::Report, 62, QStringLiteral("收发单据汇总表")},      // row deleted below
        {Edition::Report, 63, QStringLiteral("收发存明细表")},
    };
    // With its row gone, report 62 must fall back to the default template, which is expected to
    // have the same title.
    db().execute(QStringLiteral("DELETE FROM tblReportPrint WHERE finterid = 62"));
    useOperator(QStringLiteral(",A01,W02,"));
    for (const Case& c : cases) {
        // Report 74 serves as a decoy: none of the cases expects its title, so seeing it would
        // mean that the stale work file was opened.
        SCOPED_TRACE(c.target);
        // A work file left by another design must not be what opens.
        writeFile(frmUserDesign::workFilePath(c.edition), rk::TemplateIo::toJson(rk::DefaultTemplates::report(74)));
        QString title;
        prompts.onDialog(QStringLiteral("frmUserDesign"), [&](QDialog& d) {
            auto& window = static_cast<frmUserDesign&>(d);
            EXPECT_EQ(window.edition(), c.edition);
            title = window.report()->title();
            // Rejecting ends the designer at once and lets design() return.
            return int(QDialog::Rejected);
        });
        frmUserDesign::design(c.edition, c.target);
        EXPECT_EQ(title, c.title);
        EXPECT_TRUE(frmUserDesign::workFilePath(c.edition).startsWith(QDir(folder()).filePath(QStringLiteral("data"))));
    }
    // The two targets without a stored template say that the default one opened.
    const QStringList messages = prompts.messages();
    // The log runs through all the cases, so the two messages stand in case order: bill 6 first,
    // then report 62. Bill 3 and report 63 have stored templates and add none.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("此单据类型还没有保存过打印模板，现在打开的是默认模板")));
    EXPECT_TRUE(messages.at(1).startsWith(QStringLiteral("此报表还没有保存过打印模板，现在打开的是默认模板")));
}

TEST_F(UserDesignWindow, DesignOfAStoredTemplateNeedsTheRightAndTheAccountSet)
{
    struct Case { Edition edition; QString rights; bool setPresent; QString message; };
    const QString refused = QStringLiteral("您无此权限！请与系统管理员联系");
    // The first three cases fail on the right and have the set present. The last holds W02 and
    // gets past that check, so it reaches the missing set and shows the connection error instead.
    const Case cases[] = {
        {Edition::Bill, QStringLiteral(",A01,A03,"), true, refused},
        {Edition::Report, QStringLiteral(",W01,"), true, refused},
        // 录入员, who may write bills alone, does not replace the shop's report templates.
        {Edition::Report, QStringLiteral(",A01,"), true, refused},
        {Edition::Bill, QStringLiteral(",W02,"), false, QStringLiteral("数据库连接失败!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights.toStdString());
        prompts.clear();
        useOperator(c.rights);
        Session s = session();
        // The path is set in each case, because a published session lasts and a missing set would
        // carry over to a case placed after it.
        s.connection.filePath = c.setPresent ? programSet() : QDir(folder()).filePath(QStringLiteral("gone.qv"));
        publishSession(s);
        frmUserDesign::design(c.edition, 1);
        // Comparing the whole list also rules out a second message after the refusal.
        EXPECT_EQ(prompts.messages(), QStringList{c.message});
        EXPECT_TRUE(entries(ui::ScriptedPrompts::Kind::Dialog).isEmpty());
    }
}

TEST_F(UserDesignWindow, UserReportDesignOpensItsWorkFileWithoutARightCheck)
{
    // Without any right at all, a check of any kind would refuse this operator.
    useOperator(QString());
    rk::Template t = rk::DefaultTemplates::userReport();
    t.title = QStringLiteral("自定义库存表");
    // Unlike the other editions, which replace a stale work file, this one opens what lies there.
    // A title of its own tells it from the unmodified default.
    writeFile(frmUserDesign::workFilePath(Edition::UserReport), rk::TemplateIo::toJson(t));
    QString title;
    prompts.onDialog(QStringLiteral("frmUserDesign"), [&](QDialog& d) {
        title = static_cast<frmUserDesign&>(d).report()->title();
        return int(QDialog::Rejected);
    });
    frmUserDesign::design(Edition::UserReport, 0);
    EXPECT_EQ(title, QStringLiteral("自定义库存表"));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

} // namespace
