#include "platform/ui/prompts/QtPrompts.h"

#include "platform/ui/prompts/KeyBurstGuard.h"
#include "platform/ui/prompts/LastActiveWindow.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Room the window frame takes beside the title (icon and buttons).
constexpr int kTitleFrameAllowance = 140;

// The window manager cuts a title wider than the box; a spacer keeps the box at least as wide
// as its title.
void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleFrameAllowance;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// Every answer has its letter: Y, N, C or O alone (or with Alt) answers the question, so that a
// clerk who knows the keys need not count Tabs to the button meant.
QString captionOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes: return QStringLiteral("是(&Y)");
    case QMessageBox::No: return QStringLiteral("否(&N)");
    case QMessageBox::Cancel: return QStringLiteral("取消(&C)");
    default: return QStringLiteral("确定(&O)");
    }
}

QWidget* activeParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    QWidget* active = QApplication::activeWindow();
    return active ? active : LastActiveWindow::window();
}

// A dialog that names no folder opens in the operator's documents folder, not in whatever
// folder the program was started from (often its own).
QString startFolder(const FileRequest& request)
{
    return request.startDir.isEmpty() ? documentsFolder() : request.startDir;
}

} // namespace

QString QtPrompts::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that names its patterns already ("账套 (*.qv)", "(数据库)*.qvb") shows
        // them once, in the parentheses the dialog reads them from.
        QString description = parts.at(i);
        description.remove(QStringLiteral("(") + pattern + QLatin1Char(')')).remove(pattern);
        out << description.trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

Answer QtPrompts::message(const QString& text, const QString& title, Icon icon, Buttons buttons)
{
    QMessageBox box(qtIcon(icon), title.isEmpty() ? defaultTitle() : title, text,
                    QMessageBox::NoButton, activeParent());
    const auto add = [&box](QMessageBox::StandardButton b) { box.addButton(b)->setText(captionOf(b)); };
    switch (buttons) {
    case Buttons::Ok: add(QMessageBox::Ok); break;
    case Buttons::OkCancel:
        add(QMessageBox::Ok);
        add(QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        add(QMessageBox::Yes);
        add(QMessageBox::No);
        if (buttons == Buttons::YesNoDefaultNo)
            box.setDefaultButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        add(QMessageBox::Yes);
        add(QMessageBox::No);
        add(QMessageBox::Cancel);
        break;
    }
    fitTitle(box);
    const KeyBurstGuard scannerKeys(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}

QString QtPrompts::input(const QString& prompt, const QString& title, const QString& suggested)
{
    bool ok = false;
    const QString text = QInputDialog::getText(activeParent(), title.isEmpty() ? defaultTitle() : title,
                                               prompt, QLineEdit::Normal, suggested, &ok);
    return ok ? text : QString();
}

QString QtPrompts::openFile(const FileRequest& request)
{
    return QFileDialog::getOpenFileName(activeParent(), request.title, startFolder(request), qtFilter(request.filter));
}

QString QtPrompts::saveFile(const FileRequest& request)
{
    QString start = startFolder(request);
    if (!request.suggestedName.isEmpty())
        start = QDir(start).filePath(request.suggestedName);
    QFileDialog::Options options;
    if (!request.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    return QFileDialog::getSaveFileName(activeParent(), request.title, start,
                                        qtFilter(request.filter), nullptr, options);
}

std::optional<QColor> QtPrompts::pickColor(QColor initial, const QString& title)
{
    const QColor c = QColorDialog::getColor(initial, activeParent(), title);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

int QtPrompts::exec(QDialog& dialog)
{
    return dialog.exec();
}

void QtPrompts::beginBusy()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtPrompts::endBusy()
{
    QApplication::restoreOverrideCursor();
}

void QtPrompts::pumpEvents(int times)
{
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
}

} // namespace ui
