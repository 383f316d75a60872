#pragma once

#include <QStringList>

namespace db { class Connection; }
namespace rk { class Report; }
struct ReportTexts;

// Loading a result window's template and its header texts.
namespace reportprinting {

// The template stored for `reportId`, or, when there is none, the report's default (never the
// template of another report). Returns false when the default was used. Throws db::DbError.
bool loadTemplate(db::Connection& connection, rk::Report& report, int reportId);

// Appends each of `headerTexts` to report-header controls 2, 3, ... and the user name to
// report-footer control 2, sets the title and the parameters a redesigned template may place.
void fillTexts(rk::Report& report, const QString& title, const QStringList& headerTexts, const ReportTexts& texts,
               const QString& userName);

} // namespace reportprinting
