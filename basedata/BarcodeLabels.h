#pragma once

#include "platform/db/Connection.h"
#include "platform/report/Template.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace rk { class Report; }

namespace basedata {

// The goods whose barcode labels are printed, and the labels as records of a label template.
namespace BarcodeLabels {

struct Goods {
    qint64 id = 0;
    QString number;
    QString name;
    QString barcode;
    double outPrice = 0;   // fOutPrice, the selling price
    int copies = 1;        // labels printed of it
};

// The unlocked goods that carry a barcode, by code; `text` narrows them to those whose code or
// name contains it or whose barcode it is.
QList<Goods> goods(db::Connection& connection, const QString& text);
// The label template of `id` (LabelTemplates::SheetId or RollId): the one kept in the set, or
// the shipped one when none is kept or what is kept cannot be read.
rk::Template labelTemplate(db::Connection& connection, int id);
// The goods whose barcode `labels` cannot print so that a scanner reads it, a line each
// ("code name: barcode").
QStringList unreadable(const rk::Template& labels, const QList<Goods>& goods);
// One record per label: each goods item `copies` times, in the order given.
void appendLabels(rk::Report& report, const QList<Goods>& goods);

} // namespace BarcodeLabels

} // namespace basedata
