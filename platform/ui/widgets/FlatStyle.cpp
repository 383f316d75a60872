/*
 * Builds one style sheet and sets it on the whole application, so widgets of the named classes
 * take it without code of their own.
 */
#include "platform/ui/widgets/FlatStyle.h"

#include <QApplication>

namespace ui {

QString FlatStyle::styleSheet()
{
    // A pressed button is usually hovered too, and both rules weigh the same: :pressed must stay
    // after :hover for its background to win.
    return QStringLiteral(
        "QPushButton { border: 1px solid #7f9db9; border-radius: 2px; padding: 3px 10px; background: #f4f6fa; }"
        "QPushButton:hover { background: #e3ecf7; }"
        "QPushButton:pressed { background: #cddcf0; }"
        "QPushButton:disabled { color: #9a9a9a; border-color: #c5ccd6; }"
        "QLineEdit, QComboBox, QDateEdit, QPlainTextEdit, QListWidget, QTreeWidget"
        " { border: 1px solid #7f9db9; background: white; }"
        "QLineEdit:disabled, QComboBox:disabled, QDateEdit:disabled { background: #f0f0f0; }"
        "QComboBox::drop-down, QDateEdit::drop-down { border-left: 1px solid #7f9db9; width: 16px; }");
}

void FlatStyle::apply(QApplication& app)
{
    app.setStyleSheet(styleSheet());
}

} // namespace ui
