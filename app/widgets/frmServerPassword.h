#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the database user's password when the server wants one and the connection library
// has none, or again when the server refused the one given; the password serves this run of
// the program only and is never written anywhere.
class frmServerPassword : public QDialog {
    Q_OBJECT
public:
    // `refused`: the server has just refused the password given for the set.
    frmServerPassword(const QString& setName, bool refused, QWidget* parent = nullptr);

    // Where the last connection to the server set `setName` failed for want of a password (or
    // with one the server refused, `again`), asks for it and remembers it for this run; false
    // when none was wanted or the operator turned the window down.
    static bool askWhenWanted(const QString& setName, bool again, QWidget* parent);

    QString password() const;
    QLineEdit* passwordBox() const { return m_password; }

    // An empty password is not taken: 确定 or Enter on an empty box says so and waits for one.
    void accept() override;

private:
    QLineEdit* m_password = nullptr;
};
