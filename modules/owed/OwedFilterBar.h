#pragma once

#include "common/owed/OwedKinds.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/ReportTexts.h"

#include <functional>

class QDate;
class QDialog;
class QHBoxLayout;
class QPushButton;

namespace owedfilter {

// The party's code boxes, from and to, after a space in a report window's filter bar.
reportquery::CodeBoxes addPartnerCodes(QHBoxLayout& bar, QDialog* window, owed::Side side);

// Ends a report window's filter bar with 查询(&Q), which runs `query`; the bar is worked from
// the keyboard as a query dialog is, Enter in its last box querying.
QPushButton* addQueryButton(QHBoxLayout& bar, QDialog* window, std::function<void()> query);

// What a run from `from` to `to` over the parties `codes` prints in its head and shows as its tip.
ReportTexts periodTexts(const QDate& from, const QDate& to, const QString& codesDescription);
QString periodTip(const ReportTexts& texts, const QString& partnerWord);

} // namespace owedfilter
