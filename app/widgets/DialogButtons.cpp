/*
 * Lays out buttons in a row whose layout the dialog fetches with row() and places itself.
 */
#include "app/widgets/DialogButtons.h"

#include "platform/ui/input/EnterPressesButton.h"

#include <QHBoxLayout>
#include <QPushButton>

DialogButtons::DialogButtons(QWidget* dialog) : m_dialog(dialog), m_row(new QHBoxLayout)
{
    // Added first, the stretch takes the spare width and pushes later buttons right.
    m_row->addStretch();
}

QPushButton* DialogButtons::add(const QString& objectName, const QString& caption)
{
    auto* button = new QPushButton(caption, m_dialog);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    ui::EnterPressesButton::install(button);
    m_row->addWidget(button);
    return button;
}
