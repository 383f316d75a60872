#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The right-aligned button row at the foot of the administration dialogs.
class DialogButtons {
public:
    explicit DialogButtons(QWidget* dialog);
    // A named button; Enter in the dialog's boxes moves on instead of pressing it, Enter on
    // the button itself presses it.
    QPushButton* add(const QString& objectName, const QString& caption);
    QHBoxLayout* row() const { return m_row; }

private:
    QWidget* m_dialog;
    QHBoxLayout* m_row;
};
