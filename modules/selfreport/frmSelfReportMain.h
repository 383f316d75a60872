#pragma once

#include <QDialog>
#include <array>

class QPushButton;
namespace ui { class FlexGrid; }

// The list of user-defined reports: run one, add, change or delete a definition, or open the
// catalogue of report keys.
class frmSelfReportMain : public QDialog {
    Q_OBJECT
public:
    explicit frmSelfReportMain(QWidget* parent = nullptr);

    // Fills the list; false (list unchanged) when the account set cannot be read.
    bool getReport();
    // Whether the current row is a report, which then becomes lngCurrentReportId.
    bool selectReport();
    void cmdXPOK_Click();
    void newReport();
    void modifyReport();
    // Asks, then deletes the current report; true when it was deleted.
    bool deleteReport();
    void showKeys();

    ui::FlexGrid* list() const { return vsf1; }
    QPushButton* button(int index) const { return cmd[index]; }
    QPushButton* openButton() const { return cmdXPOK; }

private:
    void openEditor(int mode);

    ui::FlexGrid* vsf1;
    QPushButton* cmdXPOK;
    QPushButton* cmdXPClose;
    std::array<QPushButton*, 4> cmd{};
};
