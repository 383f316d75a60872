#pragma once

#include "modules/selfreport/ReportKey.h"

#include <QByteArray>
#include <QDialog>
#include <memory>

class QPushButton;
namespace rk { class Report; }
namespace ui { class SpreadGrid; }

// Running the report lngCurrentReportId: one row per report key its SQL contains, a value
// typed or picked (F7) for each, then the SQL with the values in place shown through the
// report's template in the print preview, from which it is printed.
class frmReportFind : public QDialog {
    Q_OBJECT
public:
    // Grid columns as the window counts them.
    enum Column { Key = 1, Caption = 2, ClassId = 3, Value = 4, Source = 5, ValueType = 6, TakeCodeOrName = 7 };

    explicit frmReportFind(QWidget* parent = nullptr);
    ~frmReportFind() override;

    // Reads the report and lists the keys its SQL contains.
    void getSeekFind();
    // Picks a value for the key of `row` from its class (keys typed by hand pick nothing).
    void getBasicInfo(int row);
    // The SQL text with the values in place; nullopt after telling which value is wrong.
    std::optional<QString> generateSQL();
    // Runs the report into the preview; the window closes once the preview is closed.
    void cmdXPOK_Click();

    ui::SpreadGrid* grid() const { return fps1; }
    rk::Report* report() const { return m_report.get(); }
    QString sqlText() const { return m_sql; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addKeyRow(const ReportKey& key);
    bool runReport(const QString& sql);

    ui::SpreadGrid* fps1;
    QPushButton* cmdXPOK;
    QPushButton* cmdXPClose;
    QString m_name;
    QString m_sql;
    QByteArray m_template;
    QList<ReportKey> m_keys;   // one per grid row, in grid order
    std::unique_ptr<rk::Report> m_report;
};
