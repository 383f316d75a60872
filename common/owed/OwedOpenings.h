#pragma once

#include "common/owed/OwedKinds.h"

#include <QList>
#include <QString>

namespace db { class Connection; }

// The opening balances (期初应收 / 期初应付): what each customer owed, and what was owed to each
// supplier, when the set began; entered once, as the goods' initial stock is.
namespace owed::OwedOpenings {

struct OpeningRow {
    qint64 partnerId = 0;
    QString number;
    QString name;
    double amount = 0;
    QString note;
};

// Every party of `side` by code with its opening balance (0 without one); a non-empty
// `codePart` keeps those whose code contains it.
QList<OpeningRow> load(db::Connection& c, Side side, const QString& codePart = QString());
// The opening balance of one party.
double of(db::Connection& c, Side side, qint64 partnerId);
// Replaces the opening balances of the parties `rows` names (a zero amount and no note removes
// it), in one transaction; on a server through api.save_owed_openings, for an operator with the
// right W03. Throws db::DbError with the operator's message: an amount that is no figure, a party
// that is none, or an opening that would fall below what payments set against it.
void save(db::Connection& c, Side side, const QList<OpeningRow>& rows);

} // namespace owed::OwedOpenings
