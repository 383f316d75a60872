#pragma once

#include <QDialog>

class FilePathRow;
class QPushButton;

// "账套恢复": a backup copied over an account-set file other than the logged-in one, or onto a
// set on a database server (named through 服务器); the operator then logs in again.
class frmBackupRestore1 : public QDialog {
    Q_OBJECT
public:
    explicit frmBackupRestore1(QWidget* parent = nullptr);

    FilePathRow* txt0() const { return m_source; }
    FilePathRow* txt1() const { return m_target; }
    QPushButton* serverButton() const { return m_server; }
    // The restored file, after a successful restore.
    QString restoredFile() const { return m_restored; }

    bool restoreFile();
    void cmdXPClose_Click();
    void ImgServer_Click();

private:
    // Opens a connection to the server set `target`, asking for the database user's password
    // where the server wants one, as the log-in does; tells why when it cannot.
    bool serverReached(const QString& target);

    FilePathRow* m_source;
    FilePathRow* m_target;
    QPushButton* m_server;
    QString m_restored;
};
