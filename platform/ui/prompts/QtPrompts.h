#pragma once

#include "platform/ui/prompts/PromptService.h"

namespace ui {

// The real prompts: Qt's message boxes and dialogs with Chinese button texts.
class QtPrompts : public PromptService {
public:
    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    QString input(const QString& prompt, const QString& title, const QString& suggested) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    std::optional<QColor> pickColor(QColor initial, const QString& title) override;
    int exec(QDialog& dialog) override;
    void beginBusy() override;
    void endBusy() override;
    void status(const QString&, int, const QString&) override {}
    void progress(const QString&, int, int) override {}
    void pumpEvents(int times) override;

    // "desc|*.a|desc2|*.b" -> "desc (*.a);;desc2 (*.b)"
    static QString qtFilter(const QString& filter);
};

} // namespace ui
