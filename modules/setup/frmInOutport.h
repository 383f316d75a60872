#pragma once

#include "basedata/ItemClass.h"
#include "modules/setup/ExchangeFields.h"
#include "platform/sheet/SheetTable.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/ui/widgets/WizardFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class WorkbookReading;
class frmErrorMessage;
namespace ui { class FlexGrid; class ProgressBar; }

// 基础数据导入导出向导: exports the basic data of one accounting-item class to an .xlsx file,
// or imports a sheet of a workbook into one, its columns arranged against the class's fields.
// Pages: 1 welcome, 2 export or import, 3 export, 4 import, 5 column arrangement, 6 progress.
class frmInOutport : public ui::WizardFrame {
    Q_OBJECT
public:
    enum Page { Welcome = 1, Choice, ExportPage, ImportPage, Mapping, ProgressPage };

    explicit frmInOutport(QWidget* parent = nullptr);
    ~frmInOutport() override;

    bool loadClassList();
    bool loadClassFields();
    bool loadSheetList();
    void PC_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdOutButton_Click();
    void cmdInButton_Click();
    void cmdError_Click();
    bool exportBasicInfo(int classId);
    void runImport();

    // 1 append (追加), 0 overwrite (覆盖).
    int importMode() const { return m_importMode; }
    // The sheet loaded for the import; empty when the chosen sheet could not be read.
    const sheet::SheetTable& buffer() const { return m_buffer; }
    frmErrorMessage* errorWindow() const { return m_errors; }
    WorkbookReading* reading() const { return m_reading; }

    QRadioButton* optOut = nullptr;
    QRadioButton* optIn = nullptr;
    QComboBox* PC0 = nullptr;            // export class
    QComboBox* PC1 = nullptr;            // import class
    QComboBox* PC2 = nullptr;            // sheets of the import workbook
    QLineEdit* txtOutFileName = nullptr;
    QLineEdit* txtInFileName = nullptr;
    QPushButton* cmdOutButton = nullptr;
    QPushButton* cmdInButton = nullptr;
    QRadioButton* OptImportMode1 = nullptr;
    QRadioButton* OptImportMode2 = nullptr;
    ui::FlexGrid* fps2 = nullptr;        // sheet columns: use flag, heading, column number
    ui::FlexGrid* fps3 = nullptr;        // class fields
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    ui::ProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdError = nullptr;

public Q_SLOTS:
    void reject() override;

private:
    QWidget* welcomePage();
    QWidget* choicePage();
    QWidget* exportPage();
    QWidget* importPage();
    QWidget* mappingPage();
    QWidget* progressPage();
    void GWizNav_Navigate(Direction direction, int leaving, int* target, bool* cancel);
    void onPageShown(int page);
    void leaveExportPage(Direction direction, int* target, bool* cancel);
    void leaveImportPage(Direction direction, int* target, bool* cancel);
    void moveSheetColumn(int step);
    void listSheetColumns();
    QList<int> listedColumns() const;
    void setNavigationEnabled(bool enabled);
    bool readWorkbook(const QString& what, const std::function<void(const sheet::XlsxReader::Progress&)>& read);

    int m_importMode = 1;
    basedata::ItemClass m_importClass;
    sheet::XlsxReader m_reader;
    sheet::SheetTable m_buffer;
    QList<ExchangeField> m_fields;
    bool m_importable = false;
    bool m_importPending = false;
    bool m_running = false;
    frmErrorMessage* m_errors = nullptr;
    WorkbookReading* m_reading = nullptr;
};
