#pragma once

#include <QByteArray>
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace db { class Connection; }
namespace ui { class FlexGrid; class KeyedToolBar; }

// The definition of one user-defined report: its name, its SQL text with report keys (the
// catalogue is listed beside it) and its template. A report takes its template from a chosen
// file (a new one is offered the generic user-report template); an existing one may also be
// designed in the template designer. The template is held here until 保存 writes name, SQL
// and template together.
class frmReportPro : public QDialog {
    Q_OBJECT
public:
    explicit frmReportPro(QWidget* parent = nullptr);

    bool loadKeyList();
    bool getReportInfo();
    // 保存: adds the report (new) or rewrites it (modify); true when it was written.
    bool save();
    void FlatButton1_Click();
    void cmdModule_Click();

    QLineEdit* fileBox() const { return txt1; }
    QLineEdit* nameBox() const { return txtReportName; }
    QPlainTextEdit* sqlBox() const { return txtSql; }
    QPushButton* designButton() const { return cmdModule; }
    ui::FlexGrid* keyList() const { return vsf1; }
    ui::KeyedToolBar* toolbar() const { return m_toolbar; }
    QByteArray templateBytes() const { return m_template; }

private:
    QWidget* buildKeyFrame();
    QWidget* buildReportFrame();
    void showModifyControls(bool modify);
    static QString genericTemplatePath();
    bool checked();
    std::optional<QByteArray> chosenTemplate();
    bool sqlCanRun(db::Connection& c, const QByteArray& templateBytes);
    bool write(bool add);

    ui::KeyedToolBar* m_toolbar = nullptr;
    ui::FlexGrid* vsf1;
    QLabel* Label1 = nullptr;
    QLineEdit* txt1 = nullptr;
    QPushButton* FlatButton1 = nullptr;
    QLineEdit* txtReportName = nullptr;
    QPushButton* cmdModule = nullptr;
    QPlainTextEdit* txtSql = nullptr;
    QByteArray m_template;
};
