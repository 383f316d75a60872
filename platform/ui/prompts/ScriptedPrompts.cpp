/*
 * Plays the operator from a script. Each prompt is logged first, then takes the front of the queue
 * for its kind; an empty queue adds a line to the unexpected list and gives a refusing answer
 * instead of waiting. A test therefore queues its answers before running the code that asks, and
 * afterwards compares the log, the unexpected list and the pending count.
 */
#include "platform/ui/prompts/ScriptedPrompts.h"

#include <QDialog>

namespace ui {

void ScriptedPrompts::onDialog(const QString& objectName, DialogHandler handler)
{
    m_dialogs.emplace_back(objectName, std::move(handler));
}

QStringList ScriptedPrompts::messages() const
{
    QStringList out;
    for (const Entry& e : m_log)
        if (e.kind == Kind::Message)
            out << e.text;
    return out;
}

QString ScriptedPrompts::lastMessage() const
{
    const QStringList all = messages();
    return all.isEmpty() ? QString() : all.last();
}

// Anything above zero after a run means the script prepared answers for prompts that did not come.
int ScriptedPrompts::pending() const
{
    return int(m_answers.size() + m_inputs.size() + m_files.size() + m_colors.size() + m_dialogs.size());
}

// Empties the queues and the records; the pump hook and the busy depth carry over.
void ScriptedPrompts::clear()
{
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_colors.clear();
    m_dialogs.clear();
    m_log.clear();
    m_unexpected.clear();
    m_status.clear();
    m_progress.clear();
    m_pumps = 0;
}

Answer ScriptedPrompts::message(const QString& text, const QString& title, Icon icon, Buttons buttons)
{
    m_log << Entry{Kind::Message, title.isEmpty() ? defaultTitle() : title, text, icon, buttons};
    // A box with only an OK button uses up no queued answer, so scripts queue answers for real
    // questions only.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    if (m_answers.empty()) {
        m_unexpected << QStringLiteral("message: ") + text;
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Cancel;
    }
    const Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

QString ScriptedPrompts::input(const QString& prompt, const QString& title, const QString&)
{
    m_log << Entry{Kind::Input, title, prompt};
    if (m_inputs.empty()) {
        m_unexpected << QStringLiteral("input: ") + prompt;
        return QString();
    }
    const QString s = m_inputs.front();
    m_inputs.pop_front();
    return s;
}

QString ScriptedPrompts::nextFile(const FileRequest& request, Kind kind)
{
    m_log << Entry{kind, request.title, request.filter, Icon::None, Buttons::Ok, request};
    if (m_files.empty()) {
        m_unexpected << QStringLiteral("file: ") + request.title;
        return QString();
    }
    const QString s = m_files.front();
    m_files.pop_front();
    return s;
}

QString ScriptedPrompts::openFile(const FileRequest& request)
{
    return nextFile(request, Kind::OpenFile);
}

QString ScriptedPrompts::saveFile(const FileRequest& request)
{
    return nextFile(request, Kind::SaveFile);
}

std::optional<QColor> ScriptedPrompts::pickColor(QColor, const QString& title)
{
    m_log << Entry{Kind::Color, title, QString()};
    if (m_colors.empty()) {
        m_unexpected << QStringLiteral("color: ") + title;
        return std::nullopt;
    }
    // A queued nullopt plays a cancelled picker, which, unlike an empty queue, is not recorded as
    // unexpected.
    const auto c = m_colors.front();
    m_colors.pop_front();
    return c;
}

int ScriptedPrompts::exec(QDialog& dialog)
{
    m_log << Entry{Kind::Dialog, dialog.windowTitle(), dialog.objectName()};
    for (auto it = m_dialogs.begin(); it != m_dialogs.end(); ++it) {
        // The earliest registered match wins, and an empty name matches every dialog, so a
        // catch-all registered first is taken before a handler that names the dialog.
        if (it->first == dialog.objectName() || it->first.isEmpty()) {
            // The handler is moved out and its entry erased before the call, because it may itself
            // open a dialog or register handlers, which would change m_dialogs under the iterator.
            DialogHandler handler = std::move(it->second);
            m_dialogs.erase(it);
            return handler(dialog);
        }
    }
    m_unexpected << QStringLiteral("dialog: ") + dialog.objectName();
    return QDialog::Rejected;
}

void ScriptedPrompts::status(const QString&, int, const QString& text)
{
    m_status << text;
}

void ScriptedPrompts::progress(const QString&, int value, int maximum)
{
    m_progress << qMakePair(value, maximum);
}

void ScriptedPrompts::pumpEvents(int times)
{
    m_pumps += times;
    // The hook runs once per call, whatever the count: pumpEvents(3) adds 3 to the pump count and
    // calls it one time.
    if (m_pumpHook)
        m_pumpHook();
}

} // namespace ui
