#pragma once

#include <QList>
#include <QStringList>

class QFormLayout;
class QLineEdit;
class QWidget;

// The password boxes of the users' dialogs, one row of `form` for each of `labels`.
QList<QLineEdit*> addPasswordBoxes(QWidget* dialog, QFormLayout* form, const QStringList& labels);
