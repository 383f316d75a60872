#pragma once

#include <QString>

namespace db { class DbError; }

// What the bill editor tells when a save does not go through, whatever stopped it: what
// happened, that the bill was not saved and is still in the editor as typed, and what to do
// before saving it again. `set` is the account set the session works in.
namespace SaveRefusal {

// The set could not be opened for the save; `why` is the opening's own account of it.
QString notOpened(const QString& set, const QString& why);
// The save failed in the set.
QString failed(const QString& set, const db::DbError& error);
// The save failed for another reason, told by `why`.
QString failed(const QString& why);

} // namespace SaveRefusal
