#pragma once

#include <QDialog>

class QPushButton;
namespace ui { class FlexGrid; }

// 错误日志: the rows an import refused, one entry each. Closing only hides the window, so
// the entries gather over every import run for as long as the wizard that owns it is open.
class frmErrorMessage : public QDialog {
    Q_OBJECT
public:
    explicit frmErrorMessage(QWidget* parent = nullptr);

    void addEntry(const QString& text);
    QStringList entries() const;
    void cmdXPClose_Click() { accept(); }

    ui::FlexGrid* fps1 = nullptr;
    QPushButton* cmdXPClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
