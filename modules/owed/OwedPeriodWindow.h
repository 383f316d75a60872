#pragma once

#include "common/owed/OwedKinds.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportResultWindow.h"

#include <QDate>

class CodeBox;
class QPushButton;
struct CodeRange;
namespace ui { class DatePicker; }

// A report of money owed over a period and a range of party codes: its filter bar (日期 from and
// to, the party's codes, 查询) and the run that shows the rows the report reads for them.
class OwedPeriodWindow : public ReportResultWindow {
    Q_OBJECT
public:
    // The filter bar's 查询.
    bool findInfo();

    ui::DatePicker* dtp[2] = {};
    CodeBox* txt[2] = {};
    QPushButton* cmdXPOK = nullptr;

protected:
    OwedPeriodWindow(const ReportWindowSetup& setup, owed::Side side, const QList<reportgrid::Column>& columns,
                     QWidget* parent);

    // The report's rows for the period and codes.
    virtual ReportRows read(db::Connection& c, const QDate& from, const QDate& to, const CodeRange& codes) const = 0;
    QStringList headerTexts() const override;
    owed::Side side() const { return m_side; }
    QDate from() const { return QDate::fromString(texts().beginDate, Qt::ISODate); }
    QDate to() const { return QDate::fromString(texts().endDate, Qt::ISODate); }

private:
    owed::Side m_side;
};
