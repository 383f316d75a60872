#pragma once

#include <QDialog>

class QAction;
class QMenuBar;
namespace rk { class DesignerWidget; class Report; }
namespace ui { class KeyedToolBar; }

// The print-template designer: a report object edited in the kit's designer, saved to a work
// file and, in the bill and report editions, from there into the account set.
class frmUserDesign : public QDialog {
    Q_OBJECT
public:
    enum class Edition {
        Bill,         // a bill kind's row of tblBillPrint
        Report,       // a report id's row of tblReportPrint
        UserReport,   // the work file only; the report definition editor stores it
    };

    // Opens the designer modally. Bill and report editions need right W02 and start from the
    // stored template of `target` (kind or report id), or its default when none is stored;
    // the user-report edition opens the work file its editor wrote.
    static void design(Edition edition, int target, QWidget* parent = nullptr);
    // A per-user data folder: the program folder may be read-only.
    static QString workFilePath(Edition edition);

    frmUserDesign(Edition edition, int target, const QString& workFile, QWidget* parent = nullptr);

    Edition edition() const { return m_edition; }
    rk::Report* report() const { return m_report; }
    rk::DesignerWidget* designer() const { return m_designer; }
    ui::KeyedToolBar* toolbar() const { return m_toolbar; }
    QAction* menuAction(const QString& objectName) const;
    bool isDirty() const;

    // The commands; save() and saveAs() return true when everything was written.
    bool save();
    bool saveAs();
    void preview();
    void pageSetup();
    void showFieldDescription();

    void done(int result) override;

private:
    void buildMenus();
    void buildToolbar();
    void saveFailed(const QString& error);

    Edition m_edition;
    int m_target;
    QString m_workFile;
    QString m_lastSaveAs;
    // The designer is created first so that, as a child, it is also deleted before the report
    // whose template it points into.
    rk::DesignerWidget* m_designer;
    rk::Report* m_report;
    ui::KeyedToolBar* m_toolbar;
    QMenuBar* m_menuBar;
};
