#pragma once

#include "common/owed/OwedKinds.h"

#include <QString>
#include <optional>

namespace db { class Connection; }

// A customer or supplier as the windows of money owed name it: typed by code, shown by name.
struct Partner {
    qint64 id = 0;
    QString number;
    QString name;
    QString address;
    QString phone;

    // The party of `side` whose code is `code` (trimmed, compared as the lists compare), or none.
    static std::optional<Partner> byCode(db::Connection& c, owed::Side side, const QString& code);
    static std::optional<Partner> byId(db::Connection& c, owed::Side side, qint64 id);
    // The party typed in a window, read from the session's set; none when there is no such code
    // or the set could not be read, the operator having been told which and what to do.
    static std::optional<Partner> typed(owed::Side side, const QString& code);
};
