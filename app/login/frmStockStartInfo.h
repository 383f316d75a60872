#pragma once

#include <QDialog>

class QLineEdit;
namespace ui { class DatePicker; }

// "账套属性设置": the name and start month of a new account set, asked at its first
// administrator log-in. The log-in counts as done only when the operator logs in again.
class frmStockStartInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmStockStartInfo(const QString& accountSetFile, QWidget* parent = nullptr);

    // After a successful log-in of an administrator to a set without its start-up rows:
    // shows the dialog and returns true, the log-in then being not done.
    static bool askWhenMissing(const QString& accountSetFile, bool administrator, QWidget* parent);

    ui::DatePicker* DTPicker1() const { return m_picker; }
    QLineEdit* txtName() const { return m_name; }
    bool startStock();
    void cmdXPOK_Click();

private:
    QString m_file;
    ui::DatePicker* m_picker;
    QLineEdit* m_name;
};
