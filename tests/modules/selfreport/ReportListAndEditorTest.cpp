/*
 * Works the report list and the report editor through their own buttons and boxes, then compares
 * what the windows show with the rows stored in tblSelfReport. The windows share state():
 * intReportEditMode is 0 to add and 1 to change, and lngCurrentReportId names the report, so both
 * are set before an editor is built. Answers, chosen files and dialog handlers are queued in
 * prompts before the click that needs them. A template goes from a file or the designer into the
 * editor, and reaches the database only with the editor's save.
 */
#include "SelfReportFixture.h"

#include "common/windows/frmUserDesign.h"
#include "modules/selfreport/SelfReportStore.h"
#include "modules/selfreport/clsSelfReport.h"
#include "modules/selfreport/frmReportPro.h"
#include "modules/selfreport/frmSelfReportMain.h"
#include "platform/component/ComponentFactory.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/DesignerWidget.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using selfreport::state;

class ReportListAndEditorTest : public SelfReportFixture {
protected:
    // WriteOnly empties a file that exists, so a second call with the same name replaces its
    // content. The QFile closes as it goes out of scope, so the bytes are written out when the
    // caller gets the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Templates made here differ in their title alone. The tests count on the same title giving
    // the same bytes each time, since they compare stored templates byte for byte.
    static QByteArray templateTitled(const QString& title)
    {
        rk::Template t = rk::DefaultTemplates::userReport();
        t.title = title;
        return rk::TemplateIo::toJson(t);
    }
    // The id must be that of a stored report, since the result of read is dereferenced without a
    // check.
    QByteArray storedTemplate(qint64 id) { return selfreports::read(db(), id)->templateBytes; }
    int reportRows() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblSelfReport")).toInt(); }
    static void fill(frmReportPro& editor, const QString& name, const QString& sql)
    {
        editor.nameBox()->setText(name);
        editor.sqlBox()->setPlainText(sql);
    }
};

// The heading is a grid row, so a count of 1 means no reports. The log takes in dialogs as well as
// messages, so an empty one shows that no button opened anything.
TEST_F(ReportListAndEditorTest, AnEmptyListOffersNothingToOpenChangeOrDelete)
{
    frmSelfReportMain list;
    EXPECT_EQ(list.windowTitle(), QStringLiteral("自定义报表"));
    EXPECT_EQ(list.list()->rowCount(), 1);
    list.openButton()->click();
    list.button(1)->click();
    list.button(2)->click();
    EXPECT_TRUE(prompts.log().isEmpty());
}

// Two reports share the name 甲, so a delete that went by name could take out both or the wrong
// one. Row 2 is the second of them, with id 2.
TEST_F(ReportListAndEditorTest, DeleteAsksAndTakesOutOnlyTheCurrentRow)
{
    addReport(QStringLiteral("甲"), QStringLiteral("select 1"));
    addReport(QStringLiteral("甲"), QStringLiteral("select 2"));
    addReport(QStringLiteral("乙"), QStringLiteral("select 3"));
    frmSelfReportMain list;
    ui::FlexGrid& grid = *list.list();
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.text(1, 1), grid.text(2, 1));
    grid.setCurrentRow(2);

    prompts.answer(ui::Answer::No);
    list.button(2)->click();
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(reportRows(), 3);

    prompts.answer(ui::Answer::Yes);
    list.button(2)->click();
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要删除吗?"), QStringLiteral("确定要删除吗?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(state().lngCurrentReportId, 2);
    EXPECT_EQ(grid.rowCount(), 3);
    // Column 0 holds the report's id: the report with id 3 has moved up from row 3 to row 2.
    EXPECT_EQ(grid.text(2, 0), QStringLiteral("3"));
    EXPECT_FALSE(selfreports::read(db(), 2));
}

TEST_F(ReportListAndEditorTest, AddThenSaveTwiceGivesOneRowHoldingItsTemplate)
{
    const qint64 other = addReport(QStringLiteral("别的报表"), QStringLiteral("select 1"), templateTitled(QStringLiteral("别的")));
    const QByteArray chosen = templateTitled(QStringLiteral("新报表"));
    const QString path = writeFile(QStringLiteral("新.grf"), chosen);
    // The current id points at another report here. Adding must ignore it and give the new report
    // an id of its own, leaving the other's row and template as they were.
    state().intReportEditMode = 0;
    state().lngCurrentReportId = other;
    frmReportPro editor;
    EXPECT_TRUE(editor.designButton()->isHidden());
    prompts.answerFile(path);
    editor.FlatButton1_Click();
    EXPECT_EQ(editor.fileBox()->text(), path);
    fill(editor, QStringLiteral("  收发明细  "), QStringLiteral(" select 2 "));

    editor.toolbar()->byKey(QStringLiteral("Save"))->trigger();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("报表保存成功!"));
    const qint64 added = state().lngCurrentReportId;
    EXPECT_EQ(added, other + 1);
    // The first save turns adding into changing, which is why the second save updates the same row
    // and the count stays at 2.
    EXPECT_EQ(state().intReportEditMode, 1);
    EXPECT_FALSE(editor.designButton()->isHidden());
    EXPECT_TRUE(editor.fileBox()->isVisibleTo(&editor));
    EXPECT_TRUE(editor.fileBox()->text().isEmpty());

    // The file changing on disk no longer matters: the template was taken at the add.
    writeFile(QStringLiteral("新.grf"), "something else");
    // The file box is empty by now, so this save brings a new name and SQL only, and the stored
    // template stays.
    fill(editor, QStringLiteral("收发明细二"), QStringLiteral("select 3"));
    editor.toolbar()->byKey(QStringLiteral("Save"))->trigger();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("报表修改成功!"));
    EXPECT_EQ(reportRows(), 2);
    const selfreports::Definition stored = *selfreports::read(db(), added);
    EXPECT_EQ(stored.name, QStringLiteral("收发明细二"));
    EXPECT_EQ(stored.sql, QStringLiteral("select 3"));
    EXPECT_EQ(stored.templateBytes, chosen);
    EXPECT_EQ(storedTemplate(other), templateTitled(QStringLiteral("别的")));
}

// Each case spoils one input and keeps the others good, so the message tells which check stopped
// the save. A name or SQL made of blanks and line breaks counts as empty.
TEST_F(ReportListAndEditorTest, IncompleteDefinitionsAreRefusedAndNothingIsWritten)
{
    const QString good = writeFile(QStringLiteral("t.grf"), templateTitled(QStringLiteral("t")));
    const struct {
        const char* name;
        const char* sql;
        QString file;
        const char* message;
    } cases[] = {
        {"   ", "select 1", good, "请输入报表名称!"},
        {"名", " \n ", good, "请输入SQL语句!"},
        {"名", "select 1", QString(), "请选择报表文件!"},
        {"名", "select 1", folder() + QStringLiteral("/缺少.grf"), "读取报表文件失败，请检查文件是否存在并可读取!"},
    };
    state().intReportEditMode = 0;
    for (const auto& c : cases) {
        frmReportPro editor;
        fill(editor, QString::fromUtf8(c.name), QString::fromUtf8(c.sql));
        editor.fileBox()->setText(c.file);
        EXPECT_FALSE(editor.save()) << c.message;
        EXPECT_TRUE(prompts.lastMessage().startsWith(QString::fromUtf8(c.message))) << prompts.lastMessage().toStdString();
        // A refused save must leave the mode at adding; otherwise the next save would try to
        // change a report that was never stored.
        EXPECT_EQ(state().intReportEditMode, 0);
    }
    EXPECT_EQ(reportRows(), 0);
}

TEST_F(ReportListAndEditorTest, ADesignReachesTheAccountSetOnlyWithTheEditorsSave)
{
    const qint64 id = addReport(QStringLiteral("库存"), QStringLiteral("select 1"), templateTitled(QStringLiteral("旧标题")));
    state().intReportEditMode = 1;
    state().lngCurrentReportId = id;
    frmReportPro editor;
    EXPECT_EQ(editor.nameBox()->text(), QStringLiteral("库存"));
    EXPECT_FALSE(editor.designButton()->isHidden());
    EXPECT_TRUE(editor.fileBox()->text().isEmpty());

    // Queues the answer to the next designer window. The title and the save choice are captured by
    // value because the handler runs later, when designTitle has returned. The dialog ends with
    // Accepted either way, so the designer's own save is what decides whether the editor takes the
    // design.
    auto designTitle = [this](const QString& title, bool save) {
        prompts.onDialog(QStringLiteral("frmUserDesign"), [title, save](QDialog& dialog) {
            auto& designer = static_cast<frmUserDesign&>(dialog);
            EXPECT_EQ(designer.edition(), frmUserDesign::Edition::UserReport);
            designer.report()->tmpl().parameters.push_back({QStringLiteral("marker"), title});
            designer.designer()->setModified(true);
            if (save)
                designer.save();
            designer.designer()->setModified(false);
            return int(QDialog::Accepted);
        });
    };
    designTitle(QStringLiteral("新标题"), true);
    editor.designButton()->click();
    EXPECT_EQ(storedTemplate(id), templateTitled(QStringLiteral("旧标题")));
    // Gives the value of the last parameter, or an empty string when the bytes are not a template
    // or hold no parameters.
    auto marker = [](const QByteArray& bytes) {
        const std::optional<rk::Template> t = rk::TemplateIo::fromJson(bytes, nullptr);
        return t && !t->parameters.empty() ? t->parameters.back().value : QString();
    };
    EXPECT_EQ(marker(editor.templateBytes()), QStringLiteral("新标题"));

    // A design closed without its own save changes nothing.
    designTitle(QStringLiteral("不要"), false);
    editor.designButton()->click();
    EXPECT_EQ(marker(editor.templateBytes()), QStringLiteral("新标题"));

    EXPECT_TRUE(editor.save());
    EXPECT_EQ(marker(storedTemplate(id)), QStringLiteral("新标题"));
    EXPECT_EQ(reportRows(), 1);
}

TEST_F(ReportListAndEditorTest, ANewReportIsOfferedTheGenericTemplateAndAChangedOneMayTakeAnother)
{
    QDir(folder()).mkpath(QStringLiteral("templates"));
    const QByteArray generic = templateTitled(QStringLiteral("通用"));
    const QString genericPath = writeFile(QStringLiteral("templates/自定义报表.grf"), generic);
    // An editor opened for adding finds the generic template by its place and name and offers its
    // path, so the save works without a file being chosen.
    state().intReportEditMode = 0;
    frmReportPro editor;
    EXPECT_EQ(editor.fileBox()->text(), genericPath);
    fill(editor, QStringLiteral("货品"), QStringLiteral("select fnumber as 代码 from tblItem"));
    ASSERT_TRUE(editor.save());
    const qint64 id = state().lngCurrentReportId;
    EXPECT_EQ(storedTemplate(id), generic);

    // 修改 takes another file; a save without one keeps the template held.
    state().intReportEditMode = 1;
    frmReportPro change;
    EXPECT_TRUE(change.fileBox()->isVisibleTo(&change));
    const QByteArray other = templateTitled(QStringLiteral("另一个"));
    prompts.answerFile(writeFile(QStringLiteral("另一个.grf"), other));
    change.FlatButton1_Click();
    ASSERT_TRUE(change.save());
    EXPECT_EQ(storedTemplate(id), other);
    EXPECT_TRUE(change.fileBox()->text().isEmpty());
    // The save before emptied the file box, so this one has no file to read and must keep the
    // template held.
    ASSERT_TRUE(change.save());
    EXPECT_EQ(storedTemplate(id), other);
}

TEST_F(ReportListAndEditorTest, ATemplateThatShowsNoneOfTheColumnsOrAnSqlErrorIsSavedOnlyWhenTheOperatorSaysSo)
{
    // This template has no field named 代码, so the first case has valid SQL but a template that
    // shows none of its columns. The second names a table that does not exist, so the SQL itself
    // fails.
    const QString unrelated = writeFile(QStringLiteral("入库汇总表(102).grf"), rk::TemplateIo::toJson(rk::DefaultTemplates::report(102)));
    const struct {
        const char* sql;
        const char* asked;
        bool sqlFault;
    } cases[] = {
        {"select fnumber as 代码 from tblItem", "报表模板中没有一个字段与SQL语句查询出的列同名", false},
        {"select fnumber as 代码 from 没有这个表", "报表的SQL语句有错误", true},
    };
    for (const auto& c : cases) {
        for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
            state().intReportEditMode = 0;
            frmReportPro editor;
            fill(editor, QStringLiteral("入库"), QString::fromUtf8(c.sql));
            editor.fileBox()->setText(unrelated);
            prompts.clear();
            prompts.answer(answer);
            EXPECT_EQ(editor.save(), answer == ui::Answer::Yes) << c.sql;
            ASSERT_FALSE(prompts.messages().isEmpty());
            EXPECT_TRUE(prompts.messages().first().startsWith(QString::fromUtf8(c.asked))) << prompts.messages().first().toStdString();
            EXPECT_FALSE(prompts.messages().first().contains(QStringLiteral("请再试一次")));
            // On a server the operator learns which SQL the text is written in.
            EXPECT_EQ(prompts.messages().first().contains(QStringLiteral("PostgreSQL的写法")), c.sqlFault && onServer()) << c.sql;
        }
    }
    // Four saves were tried, two cases with No and Yes each; the two answered Yes are stored.
    EXPECT_EQ(reportRows(), 2);
}

TEST_F(ReportListAndEditorTest, TheListIsReadAgainAfterTheEditorOnTheRowItWasOn)
{
    addReport(QStringLiteral("一"), QStringLiteral("select 1"));
    addReport(QStringLiteral("二"), QStringLiteral("select 2"));
    frmSelfReportMain list;
    list.list()->setCurrentRow(2);
    // Returns Rejected although the editor has saved, so the list has to read its rows again even
    // when the editor closes that way.
    prompts.onDialog(QStringLiteral("frmReportPro"), [](QDialog& dialog) {
        auto& editor = static_cast<frmReportPro&>(dialog);
        EXPECT_EQ(editor.nameBox()->text(), QStringLiteral("二"));
        editor.nameBox()->setText(QStringLiteral("二改"));
        editor.save();
        return int(QDialog::Rejected);
    });
    list.button(1)->click();
    EXPECT_EQ(state().intReportEditMode, 1);
    EXPECT_EQ(list.list()->text(2, 1), QStringLiteral("二改"));
    EXPECT_EQ(list.list()->currentRow(), 2);

    prompts.onDialog(QStringLiteral("frmReportPro"), [this](QDialog& dialog) {
        auto& editor = static_cast<frmReportPro&>(dialog);
        fill(editor, QStringLiteral("三"), QStringLiteral("select 3"));
        editor.fileBox()->setText(writeFile(QStringLiteral("t.grf"), templateTitled(QStringLiteral("t"))));
        editor.save();
        return int(QDialog::Rejected);
    });
    list.button(0)->click();
    ASSERT_EQ(list.list()->rowCount(), 4);
    EXPECT_EQ(list.list()->text(3, 1), QStringLiteral("三"));
}

TEST_F(ReportListAndEditorTest, TheEntryRunsOnlyForItsCallerCodeAndKeepsWhatItIsHanded)
{
    QString error;
    std::unique_ptr<IclsSelfReport> module = component::createAs<IclsSelfReport>(
        QLatin1String(IclsSelfReport::ClassId), QCoreApplication::applicationDirPath(), &error);
    ASSERT_TRUE(module) << error.toStdString();
    db::ConnectionString set{setPath()};
    // A wrong or an empty code is turned away before any window opens, which the empty log shows.
    EXPECT_FALSE(module->selfReport(set, QStringLiteral("标题"), QStringLiteral("wrong"), folder()));
    EXPECT_FALSE(module->selfReport(set, QStringLiteral("标题"), QString(), folder()));
    EXPECT_TRUE(prompts.log().isEmpty());

    clsSelfReport direct;
    prompts.onDialog(QStringLiteral("frmSelfReportMain"), [](QDialog&) { return int(QDialog::Rejected); });
    // The right code gives false as well when the list is closed with Rejected, so the result
    // cannot tell a refusal from a run. The log entry for the dialog and the values in state() do.
    EXPECT_FALSE(direct.selfReport(set, QStringLiteral("新标题"), QLatin1String(IclsSelfReport::SelfReportCode),
                                   QStringLiteral("/app")));
    EXPECT_EQ(state().msgTitle, QStringLiteral("新标题"));
    EXPECT_EQ(state().appPath, QStringLiteral("/app"));
    EXPECT_EQ(prompts.log().size(), 1);
}

} // namespace
