#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <optional>

class QDialog;

namespace ui {

enum class Icon { None, Information, Warning, Critical, Question };
// YesNoDefaultNo: where Yes may do harm, Enter answers No.
enum class Buttons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct FileRequest {
    QString title;
    QString filter;   // "desc|*.ext|desc2|*.a;*.b"
    QString startDir;
    QString suggestedName;
    bool confirmOverwrite = true;
};

// Every modal prompt, dialog run and busy or progress signal of the program goes through
// here, so that tests can answer them without a modal loop.
class PromptService {
public:
    virtual ~PromptService() = default;
    virtual Answer message(const QString& text, const QString& title, Icon icon,
                           Buttons buttons = Buttons::Ok) = 0;
    // Returns a null QString when cancelled.
    virtual QString input(const QString& prompt, const QString& title, const QString& suggested) = 0;
    virtual QString openFile(const FileRequest& request) = 0;   // "" when cancelled
    virtual QString saveFile(const FileRequest& request) = 0;   // "" when cancelled
    virtual std::optional<QColor> pickColor(QColor initial, const QString& title) = 0;
    virtual int exec(QDialog& dialog) = 0;
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
    virtual void status(const QString& window, int panel, const QString& text) = 0;
    virtual void progress(const QString& window, int value, int maximum) = 0;
    virtual void pumpEvents(int times = 1) = 0;

    void setDefaultTitle(const QString& title) { m_defaultTitle = title; }
    QString defaultTitle() const { return m_defaultTitle; }

    // Short forms with the default title.
    void info(const QString& text) { message(text, m_defaultTitle, Icon::Information); }
    void warn(const QString& text) { message(text, m_defaultTitle, Icon::Warning); }
    void error(const QString& text) { message(text, m_defaultTitle, Icon::Critical); }
    bool ask(const QString& text) {
        return message(text, m_defaultTitle, Icon::Question, Buttons::YesNo) == Answer::Yes;
    }

    // Asks for the file an export or a backup is written to. Unless the request names a folder
    // the dialog opens in the folder of the last file chosen this way, else in the user's
    // documents folder, never the program's. "" when cancelled.
    QString saveExport(FileRequest request);
    // The folder saveExport opens in when the request names none.
    QString exportFolder() const;

private:
    QString m_defaultTitle;
    QString m_lastExportFolder;
};

// The operator's documents folder (the home folder where there is none): where the files an
// operator makes are proposed, never the program's folder, which an operator only reads.
QString documentsFolder();

// A default name for an export: the list's or report's name and the date, such as
// "即时库存 2026-12-13.xlsx"; characters no file name may hold become "_".
QString datedFileName(const QString& name, const QString& suffix, const QDate& date = QDate::currentDate());

PromptService& prompts();
// Installs a service (not owned); nullptr restores the real Qt dialogs.
void installPrompts(PromptService* service);

// Shows the busy pointer for one scope.
class BusyCursor {
public:
    BusyCursor() { prompts().beginBusy(); }
    ~BusyCursor() { prompts().endBusy(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace ui
