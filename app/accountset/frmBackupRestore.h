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
    // The name the box and the browse dialog propose: the set's name and today's date, .qvb.
    static QString proposedName();
    void cmdXPClose_Click();

private:
    void proposeName();

    FilePathRow* m_target;
};
