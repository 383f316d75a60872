#pragma once

#include "app/widgets/AdminListWindow.h"

namespace db { class Connection; }

// "打印格式设计": the stored bill print templates; the chosen one is designed, exported to a
// .grf file or replaced by one.
class frmBillPrint : public AdminListWindow {
    Q_OBJECT
public:
    explicit frmBillPrint(QWidget* parent = nullptr);

    bool getBillPrintModule();
    void MenuDesign_Click();
    void MenuExportModule_Click();
    void MenuReplaceModule_Click();

private:
    // Export and replace: a file dialog, then the work on the chosen kind's template.
    struct TemplateFile {
        QString title;
        bool saving;
        QString failure;
        QString success;
        QString (*work)(db::Connection&, int kind, const QString& path);
    };

    // The chosen data row; -1 after telling the operator to choose one.
    int chosenRow();
    void templateFileCommand(int row, const TemplateFile& command);
};
