#pragma once

#include <QDialog>

class QLineEdit;

// "修改用户密码": the logged-in user changes his own password.
class frmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit frmChangePassword(QWidget* parent = nullptr);

    QLineEdit* txt(int index) const { return m_txt[index]; }
    void cmdXPOK_Click();

private:
    QLineEdit* m_txt[3] = {};
};
