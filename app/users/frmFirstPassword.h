#pragma once

#include <QDialog>

class QLineEdit;

// "设置管理员密码": a server set's administrator, logging in for the first time with no
// password, chooses one before he works; typed twice, and never empty.
class frmFirstPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmFirstPassword(QWidget* parent = nullptr);

    QString password() const;
    QLineEdit* txt(int index) const { return m_txt[index]; }
    void cmdXPOK_Click();

private:
    QLineEdit* m_txt[2] = {};
};
