#pragma once

#include "app/widgets/AdminListWindow.h"

// "用户管理": the users of the account set; administrators add and delete users, clear
// passwords and lead on to the rights of a normal user.
class frmUser : public AdminListWindow {
    Q_OBJECT
public:
    explicit frmUser(QWidget* parent = nullptr);

    bool getUserList();
    // The user whose rights 分配权限 edits last.
    int fUserId() const { return m_userId; }

    void addUser();
    void deleteUser();
    void MenuResetPassword_Click();
    void MenuFP_Click();

private:
    int m_userId = 0;
};
