#pragma once

#include <QDialog>

class FilePathRow;

// "账套备份": a copy of the logged-in account set under a new file name, chosen in the browse
// dialog or typed into the box.
class frmBackupRestore : public QDialog {
    Q_OBJECT
public:
    explicit frmBackupRestore(QWidget* parent = nullptr);

    FilePathRow* txt0() const { return m_target; }
    // The name the browse dialog proposes: backup<YYYYMMDD>.qvb.
    static QString proposedName();
    void cmdXPClose_Click();

private:
    FilePathRow* m_target;
};
