#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the database user's password when the server wants one and the connection library
// has none; the password serves this run of the program only and is never written anywhere.
class frmServerPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmServerPassword(const QString& setName, QWidget* parent = nullptr);

    QString password() const;
    QLineEdit* passwordBox() const { return m_password; }

private:
    QLineEdit* m_password = nullptr;
};
