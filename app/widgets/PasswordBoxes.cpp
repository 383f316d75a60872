/*
 * Adds masked line edits to a form and returns them in the order of the labels, so a caller can
 * tell them apart by position.
 */
#include "app/widgets/PasswordBoxes.h"

#include <QFormLayout>
#include <QLineEdit>

QList<QLineEdit*> addPasswordBoxes(QWidget* dialog, QFormLayout* form, const QStringList& labels)
{
    QList<QLineEdit*> boxes;
    for (const QString& label : labels) {
        auto* box = new QLineEdit(dialog);
        box->setEchoMode(QLineEdit::Password);
        box->setMinimumWidth(220);
        form->addRow(label, box);
        boxes << box;
    }
    return boxes;
}
