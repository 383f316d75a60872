/*
 * Declares a prompt service that a test drives from both ends. The upper methods fill the queues
 * and hooks, the overrides consume them while the tested code runs, and the accessors read back
 * what was asked. Each kind of prompt has its own queue, so order matters within a kind but not
 * between kinds. It takes effect for code calling prompts() once passed to installPrompts, which
 * does not own it.
 */
#pragma once

#include "platform/ui/prompts/PromptService.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <variant>

namespace ui {

// The prompt service of tests: answers come from queues, nothing ever blocks, and every
// prompt is recorded. A prompt that finds no queued answer is recorded as unexpected and
// answered safely (Cancel / No / empty / rejected).
class ScriptedPrompts : public PromptService {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Color, Dialog };
    // What `text` holds depends on the kind: the message, the input's prompt, a file dialog's
    // filter, a dialog's object name, or nothing for a colour. Icon and buttons carry meaning for
    // messages only.
    struct Entry {
        Kind kind;
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        FileRequest file{};   // what a file dialog was asked for
    };
    using DialogHandler = std::function<int(QDialog&)>;

    void answer(Answer a) { m_answers.push_back(a); }
    void answerInput(const QString& text) { m_inputs.push_back(text); }
    // Open and save dialogs draw on the same queue, so paths go in the order the dialogs appear;
    // an empty path plays a cancel.
    void answerFile(const QString& path) { m_files.push_back(path); }
    void answerColor(std::optional<QColor> color) { m_colors.push_back(color); }
    // Each handler serves one dialog and is then gone; its return value becomes the result of
    // exec.
    void onDialog(const QString& objectName, DialogHandler handler);
    void onPump(std::function<void()> hook) { m_pumpHook = std::move(hook); }

    const QList<Entry>& log() const { return m_log; }
    QStringList messages() const;           // texts of message boxes in order
    QString lastMessage() const;
    const QStringList& unexpected() const { return m_unexpected; }
    int pending() const;
    const QStringList& statusLog() const { return m_status; }
    const QList<QPair<int, int>>& progressLog() const { return m_progress; }
    // Back at zero once every beginBusy has been matched by an endBusy.
    int busyDepth() const { return m_busy; }
    int pumpCount() const { return m_pumps; }
    void clear();

    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    QString input(const QString& prompt, const QString& title, const QString& suggested) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    std::optional<QColor> pickColor(QColor initial, const QString& title) override;
    int exec(QDialog& dialog) override;
    void beginBusy() override { ++m_busy; }
    void endBusy() override { --m_busy; }
    void status(const QString& window, int panel, const QString& text) override;
    void progress(const QString& window, int value, int maximum) override;
    void pumpEvents(int times) override;

private:
    QString nextFile(const FileRequest& request, Kind kind);

    std::deque<Answer> m_answers;
    std::deque<QString> m_inputs;
    std::deque<QString> m_files;
    std::deque<std::optional<QColor>> m_colors;
    std::deque<std::pair<QString, DialogHandler>> m_dialogs;
    // Unlike the queued handlers, the hook stays in place and runs on every pumpEvents call.
    std::function<void()> m_pumpHook;
    QList<Entry> m_log;
    QStringList m_unexpected;
    QStringList m_status;
    QList<QPair<int, int>> m_progress;
    int m_busy = 0;
    int m_pumps = 0;
};

} // namespace ui
