/*
 * Edits one print template by way of a work file: the static entry point fills that file from the
 * account set or a default, the window loads it into a report object, and saving writes the file
 * again and then, except for a user report, the account set. The designer widget holds edits of
 * its own until they are posted, so saving, exporting and previewing post them before they use the
 * report. Unsaved work is tracked by the widget's modified flag, which taking the report's bytes
 * clears; a save that fails after that sets it again. Closing passes through done(), which offers
 * to save while the flag is set.
 */
#include "common/windows/frmUserDesign.h"

#include "common/FieldDescriptions.h"
#include "common/PrintTemplateStore.h"
#include "common/Session.h"
#include "common/windows/frmFieldDescription.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/os/WholeFile.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/DesignerWidget.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

using Edition = frmUserDesign::Edition;

void tell(const QString& text, ui::Icon icon)
{
    ui::prompts().message(text, session().msgTitle, icon);
}

// The folder is made first, because Qt only names the per-user data folder and does not create it.
// An empty error text is the sign of success, so error must not be null and is overwritten on each
// call.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    *error = os::writeWholeFile(path, bytes);
    return error->isEmpty();
}

// UserReport would fall to the report table here, so callers must branch off before: design()
// skips the stored template for that edition and save() returns before it reaches the account set.
PrintTemplateStore::Table tableOf(Edition edition)
{
    return edition == Edition::Bill ? PrintTemplateStore::Table::Bill : PrintTemplateStore::Table::Report;
}

// Never another id's template: a kind or report without a stored one starts from its default.
bool writeStoredTemplate(Edition edition, int target, const QString& workFile)
{
    // Unset means that nothing is stored and selects the default below; a stored value, even an
    // empty one, is written as it is.
    std::optional<QByteArray> stored;
    {
        // The braces end this scope before the work file is written and before the notice about a
        // default template waits for the user.
        mdlMain::DbScope scope(false);
        if (!scope) {
            tell(QStringLiteral("数据库连接失败!"), ui::Icon::Warning);
            return false;
        }
        try {
            // A bill's layout is the owner's on a server set: a clerk learns it before designing.
            const QString refusal = edition == Edition::Bill
                                        ? db::ServerRoles::ownersWorkRefusal(*scope, QStringLiteral("设计单据打印模板"))
                                        : QString();
            // An empty text lets the design go on, which is also how the report edition passes, as
            // it is not asked about at all.
            if (!refusal.isEmpty()) {
                tell(refusal, ui::Icon::Warning);
                return false;
            }
            stored = PrintTemplateStore::storedContent(*scope, tableOf(edition), target);
        } catch (const db::DbError& e) {
            tell(e.message(), ui::Icon::Warning);
            return false;
        }
    }
    // Either source ends as bytes in the work file, so the window loads a stored template and a
    // default in the same way.
    const QByteArray bytes = stored ? *stored
                                    : rk::TemplateIo::toJson(edition == Edition::Bill ? rk::DefaultTemplates::bill(target)
                                                                                      : rk::DefaultTemplates::report(target));
    QString error;
    if (writeFile(workFile, bytes, &error)) {
        // Told only once the file is written, since the text says the default is now open. The
        // account set still has no template for this target until save() stores one.
        if (!stored)
            tell(QStringLiteral("此%1还没有保存过打印模板，现在打开的是默认模板（打印时也使用它）。修改后保存，即成为它的模板。")
                     .arg(edition == Edition::Bill ? QStringLiteral("单据类型") : QStringLiteral("报表")),
                 ui::Icon::Information);
        return true;
    }
    tell(error, ui::Icon::Warning);
    return false;
}

// The object name is what menuAction() finds the action by. The menu owns the action, and the
// default empty key leaves it without a shortcut.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(key);
    return action;
}

} // namespace

void frmUserDesign::design(Edition edition, int target, QWidget* parent)
{
    const QString workFile = workFilePath(edition);
    // The right is checked first, so without W02 the work file is not overwritten. If either test
    // fails, the call ends before a window exists.
    if (edition != Edition::UserReport
        && !(mdlMain::isHaveRight(QStringLiteral("W02")) && writeStoredTemplate(edition, target, workFile)))
        return;
    // On the stack, so the window and its children are gone when the modal call returns; it must
    // not be set to delete itself on close.
    frmUserDesign window(edition, target, workFile, parent);
    ui::prompts().exec(window);
}

// Bill and report designs share one file, each overwriting what the last one left: it only hands
// the template to the window, and the lasting copy is in the account set. The user report has a
// name of its own, so those designs leave its file alone.
QString frmUserDesign::workFilePath(Edition edition)
{
    const QString name = edition == Edition::UserReport ? QStringLiteral("selfReportModule.grf")
                                                        : QStringLiteral("DesignTemp.grf");
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
}

// Expects the work file to be in place already, as design() sees to for bills and reports; a
// window built directly starts from whatever the path holds.
frmUserDesign::frmUserDesign(Edition edition, int target, const QString& workFile, QWidget* parent)
    : QDialog(parent), m_edition(edition), m_target(target), m_workFile(workFile),
      m_designer(new rk::DesignerWidget(this)), m_report(new rk::Report(this)),
      m_toolbar(new ui::KeyedToolBar(this)), m_menuBar(new QMenuBar(this))
{
    setObjectName(QStringLiteral("frmUserDesign"));
    setWindowTitle(edition == Edition::Bill ? QStringLiteral("单据打印格式设计器") : QStringLiteral("单据打印模板设计器"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    m_designer->setObjectName(QStringLiteral("grds1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));

    // A missing or unreadable work file leaves a blank template to design.
    m_report->loadFromFile(workFile);
    // Attached after loading, so that the designer starts on the loaded template.
    m_designer->attach(m_report);

    buildMenus();
    buildToolbar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_designer, 1);
    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);
}

void frmUserDesign::buildMenus()
{
    QMenu* file = m_menuBar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    connect(addItem(file, QStringLiteral("MenuSaleToModule"), QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &frmUserDesign::save);
    connect(addItem(file, QStringLiteral("MenuFileSaveAS"), QStringLiteral("另存为文件"), QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, &frmUserDesign::saveAs);
    file->addSeparator();
    connect(addItem(file, QStringLiteral("MenuPreview"), QStringLiteral("打印预览")), &QAction::triggered, this,
            &frmUserDesign::preview);
    connect(addItem(file, QStringLiteral("MenuPrintSetup"), QStringLiteral("页面设置")), &QAction::triggered, this,
            &frmUserDesign::pageSetup);
    file->addSeparator();
    // QDialog's reject() ends in done(), so leaving by the menu also asks about unsaved changes.
    connect(addItem(file, QStringLiteral("MenuFileExit"), QStringLiteral("退出")), &QAction::triggered, this,
            &QDialog::reject);
    // The field list is read by bill kind, and in the other editions the target is no bill kind,
    // so they stop after the file menu.
    if (m_edition != Edition::Bill)
        return;

    QMenu* view = m_menuBar->addMenu(QStringLiteral("视图(&V)"));
    view->setObjectName(QStringLiteral("MenuView"));
    auto* views = new QActionGroup(this);
    // The order counts: the first entry is the one checked at the start and the one the handler
    // below takes for the normal view.
    const std::pair<const char*, const char*> modes[] = {{"MenuNormalView", "普通视图"}, {"MenuPageView", "页面视图"}};
    for (const auto& [name, caption] : modes) {
        QAction* a = addItem(view, QLatin1String(name), QString::fromUtf8(caption));
        a->setCheckable(true);
        views->addAction(a);
    }
    // Checking from code emits no triggered signal, so this only sets the mark in the menu and
    // does not set the designer's mode.
    views->actions().first()->setChecked(true);
    connect(views, &QActionGroup::triggered, this, [this, views](QAction* a) {
        m_designer->setViewMode(a == views->actions().first() ? rk::DesignerWidget::ViewMode::Normal
                                                               : rk::DesignerWidget::ViewMode::Page);
    });

    QMenu* info = m_menuBar->addMenu(QStringLiteral("单据信息(&T)"));
    info->setObjectName(QStringLiteral("MenuBillInfo"));
    connect(addItem(info, QStringLiteral("MenuFieldDescription"), QStringLiteral("字段描述"),
                    QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, &frmUserDesign::showFieldDescription);
}

// The handler tells the buttons apart by key, not by caption, so a key changed here must be
// changed there too. Exit calls reject() and so passes through done() like the menu's command.
void frmUserDesign::buildToolbar()
{
    m_toolbar->addButton(QStringLiteral("Save"), QStringLiteral("保存"));
    m_toolbar->addButton(QStringLiteral("Preview"), QStringLiteral("预览"));
    m_toolbar->addSeparatorItem();
    m_toolbar->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    connect(m_toolbar, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Save"))
            save();
        else if (key == QLatin1String("Preview"))
            preview();
        else if (key == QLatin1String("Exit"))
            reject();
    });
}

// Searches below the menu bar at any depth, which reaches the actions owned by its menus. The
// result is null for an unknown name and, outside the bill edition, for the view and bill
// information items.
QAction* frmUserDesign::menuAction(const QString& objectName) const
{
    return m_menuBar->findChild<QAction*>(objectName);
}

bool frmUserDesign::isDirty() const
{
    return m_designer->isModified();
}

// Posts the open edits, then writes the work file and after it the account set, and stops at the
// first step that fails. When only the second fails, the file already holds the new design, but
// the design still counts as unsaved.
bool frmUserDesign::save()
{
    m_designer->postEdits();
    const QByteArray bytes = m_report->toBytes();
    QString error;
    if (!writeFile(m_workFile, bytes, &error)) {
        saveFailed(error);
        return false;
    }
    // For a user report the work file is the whole result, so this ends without a success message.
    if (m_edition == Edition::UserReport)
        return true;
    mdlMain::DbScope scope;
    if (!scope) {
        // Only the flag is restored here: taking the bytes cleared it, and there is no error text
        // to pass to saveFailed().
        m_designer->setModified(true);
        return false;
    }
    try {
        PrintTemplateStore::saveContent(*scope, tableOf(m_edition), m_target, bytes);
    } catch (const db::DbError& e) {
        saveFailed(e.message());
        return false;
    }
    tell(QStringLiteral("保存成功!"), ui::Icon::Information);
    return true;
}

// Taking the bytes cleared the modified flag; the design is still unsaved.
void frmUserDesign::saveFailed(const QString& error)
{
    m_designer->setModified(true);
    tell(error, ui::Icon::Warning);
}

// Returns false both when the prompt gives no path and when the write fails; only the failure
// shows a message.
bool frmUserDesign::saveAs()
{
    ui::FileRequest request;
    request.title = QStringLiteral("另存为文件");
    request.filter = m_edition == Edition::Report ? QStringLiteral("打印模板文件(*.grf)|*.grf")
                                                  : QStringLiteral("单据打印模板文件(*.grf)|*.grf");
    request.suggestedName = m_lastSaveAs;
    const QString path = ui::prompts().saveExport(request);
    if (path.isEmpty())
        return false;
    // Kept before the write, so that after a failed one the next prompt still suggests the same
    // path.
    m_lastSaveAs = path;
    // Posted before the flag is read, so that an edit still open counts in the value put back
    // below.
    m_designer->postEdits();
    // A copy elsewhere does not save the design here.
    const bool modified = m_designer->isModified();
    const QByteArray bytes = m_report->toBytes();
    m_designer->setModified(modified);
    QString error;
    if (!writeFile(path, bytes, &error)) {
        tell(error, ui::Icon::Warning);
        return false;
    }
    tell(QStringLiteral("文件导出成功!"), ui::Icon::Information);
    return true;
}

// Prints from the report object and not from the work file, so unsaved changes are shown too.
void frmUserDesign::preview()
{
    m_designer->postEdits();
    m_report->printPreview(this);
}

void frmUserDesign::pageSetup()
{
    m_report->pageSetup(this);
}

void frmUserDesign::showFieldDescription()
{
    // The list is read into memory and the scope ended before the window opens, so that no scope
    // is held while the user reads. Without a connection, or after a failed read, no window opens.
    QList<FieldDescription> fields;
    {
        mdlMain::DbScope scope;
        if (!scope)
            return;
        try {
            fields = readFieldDescriptions(*scope, m_target);
        } catch (const db::DbError& e) {
            tell(e.message(), ui::Icon::Warning);
            return;
        }
    }
    frmFieldDescription window(fields, this);
    ui::prompts().exec(window);
}

// QDialog brings accept(), reject() and the close button here, so this one place covers each way
// out. Open edits are posted first so that they count as changes.
void frmUserDesign::done(int result)
{
    m_designer->postEdits();
    if (isDirty()
        && ui::prompts().message(QStringLiteral("单据模板已经更改,是否保存?"), session().msgTitle, ui::Icon::Question,
                                 ui::Buttons::YesNo)
               == ui::Answer::Yes)
        save();
    QDialog::done(result);
}
