#pragma once

#include "platform/ui/prompts/PromptService.h"

#include <QDialog>

class FilePathRow;
class QLabel;
class QLineEdit;
class QRadioButton;

// "账套结转" of a set on a server: where the full copy taken before the trim is kept, a new
// database on the same server or an account-set file. The database is offered only when the
// role may make one; otherwise the dialog says why and only the file remains.
class frmCarryForwardPlace : public QDialog {
    Q_OBJECT
public:
    // `databaseRefusal` is why no database can be made (empty when one can).
    frmCarryForwardPlace(const QString& proposedDatabase, const QString& databaseRefusal, int year,
                         QWidget* parent = nullptr);

    // The save dialog of the copy file: "<year>backup.qvb" proposed.
    static ui::FileRequest fileRequest(int year);

    bool toDatabase() const;
    // The chosen place, once accepted: the new database's name, or the file's path.
    QString database() const;
    QString file() const;

    QRadioButton* databaseChoice() const { return m_toDatabase; }
    QRadioButton* fileChoice() const { return m_toFile; }
    QLineEdit* databaseBox() const { return m_database; }
    FilePathRow* fileRow() const { return m_file; }
    QLabel* useLabel() const { return m_use; }

    void accept() override;

private:
    // Whether the place typed can take the copy; else the operator is told why.
    bool databaseChosen();
    bool fileChosen();
    void refuse(const QString& problem, QWidget* box);
    void showChoice();

    QString m_databaseRefusal;
    QRadioButton* m_toDatabase;
    QLineEdit* m_database;
    QRadioButton* m_toFile;
    FilePathRow* m_file;
    QLabel* m_use;
};
