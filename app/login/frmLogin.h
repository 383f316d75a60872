#pragma once

#include "app/mainwindow/MainWindowOpening.h"
#include "common/Session.h"
#include "platform/db/AccountSetLock.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

// "系统登陆": the operator picks the account-set file or names a set on a server, types user
// name and password, and logs in or makes a new account set.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    bool loggedIn() const { return m_loggedIn; }
    // The new session, valid when loggedIn().
    const Session& newSession() const { return m_session; }
    // The new session's claim on its account set, valid when loggedIn().
    std::unique_ptr<db::AccountSetLock> takePresence() { return std::move(m_presence); }
    // What the main window opens with, as the log-in read it; valid when loggedIn().
    const std::optional<MainWindowOpening>& opening() const { return m_opening; }

    QLineEdit* txt(int index) const { return m_txt[index]; }
    QPushButton* cmdNewStock() const { return m_cmdNewStock; }
    QPushButton* cmdXPOK() const { return m_cmdXPOK; }

    void ImgSeek_Click();
    void ImgServer_Click();
    void cmdXPOK_Click();
    void cmdXPClose_Click();
    void cmdNewStock_Click();
    bool checkLogin(const QString& userName, const QString& password);

private:
    void Form_Load();
    // Tells how to write a password that the set's name holds with an unescaped "/" or "@",
    // and leaves the name without it; false where there is none.
    bool passwordMiswritten();
    // Has the administrator of a server set, at his first log-in, choose his password; false
    // when he does not, or it could not be written.
    bool setFirstPassword(const QString& setName, int userId);
    void createOnServer(const QString& uri);
    void buildWindow();
    void takeKeyboardBack();

    QLineEdit* m_txt[3] = {};
    QToolButton* m_imgSeek = nullptr;
    QPushButton* m_imgServer = nullptr;
    QPushButton* m_cmdXPOK = nullptr;
    QPushButton* m_cmdXPClose = nullptr;
    QPushButton* m_cmdNewStock = nullptr;
    bool m_loggedIn = false;
    bool m_startInfoMissing = false;   // as the log-in check read the set
    Session m_session;
    std::optional<MainWindowOpening> m_opening;
    std::unique_ptr<db::AccountSetLock> m_presence;
};
