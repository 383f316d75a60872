#pragma once

#include <QString>
#include <functional>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;
class CodeBox;
namespace ui { class DatePicker; }

// The controls a report query is made of, shared by the query dialogs and the filter bars.
namespace reportquery {

// "标签" followed by a from box, "至" and a to box with their picker buttons, named
// txt<firstIndex>, txt<firstIndex + 1> and ImgSeek<n> alike.
struct CodeBoxes {
    QLabel* label = nullptr;
    CodeBox* from = nullptr;
    CodeBox* to = nullptr;
};
CodeBoxes addCodeBoxes(QHBoxLayout& row, QWidget* parent, const QString& label, int classId, int firstIndex = 0,
                       const QString& between = QStringLiteral("至"));

struct DateRange {
    ui::DatePicker* begin = nullptr;
    ui::DatePicker* end = nullptr;
};
// A 仓库代码 box with its seek button, after a space; empty stands for every warehouse.
CodeBox* addStockBox(QHBoxLayout& row, QWidget* parent);

// Two date boxes after `label`, proposing periodStart() to periodEnd().
DateRange addDateRange(QHBoxLayout& row, QWidget* parent, const QString& label);

QPushButton* addButton(QHBoxLayout& row, QWidget* parent, const QString& name, const QString& caption);

// The row of 确定(&Q) and 取消(&E) that ends a query dialog: 确定 runs `ok`, 取消 closes it. The
// dialog takes the keyboard as ui::DialogKeys says: Enter in its last box confirms.
void addDialogButtons(QBoxLayout& layout, QDialog& dialog, const std::function<void()>& ok);

// The dates a report proposes: the first day of the set's current period (without one, of this
// month), never before the set began; that period's last day, so that a range takes the whole
// period; and for a report of one day, today, or the period's last day while today lies
// before it. ISO dates.
QString periodStart();
QString periodEnd();
QString periodToDate();

// Tells the operator when the start date lies after the end date (ISO dates) and gives true:
// such a range has no day in it, and a report of it would only look empty.
bool refusesRange(const QString& beginDate, const QString& endDate);

} // namespace reportquery
