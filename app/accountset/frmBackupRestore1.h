#pragma once

#include <QDialog>

class FilePathRow;

// "账套恢复": a backup copied over an account-set file other than the logged-in one; the
// operator then logs in again.
class frmBackupRestore1 : public QDialog {
    Q_OBJECT
public:
    explicit frmBackupRestore1(QWidget* parent = nullptr);

    FilePathRow* txt0() const { return m_source; }
    FilePathRow* txt1() const { return m_target; }
    // The restored file, after a successful restore.
    QString restoredFile() const { return m_restored; }

    bool restoreFile();
    void cmdXPClose_Click();

private:
    FilePathRow* m_source;
    FilePathRow* m_target;
    QString m_restored;
};
