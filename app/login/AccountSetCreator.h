#pragma once

#include "platform/ui/prompts/PromptService.h"

#include <QString>

namespace db { class Connection; }

// Makes a new, empty account set from the template: the template is copied to a temporary
// file beside the target, emptied of its business data in one transaction and renamed into
// place only after the commit, so a failure never leaves a half-made file at the target. A log
// that a set once under the target's name left beside it goes first.
class AccountSetCreator {
public:
    struct Result {
        bool ok = false;
        QString message;
        ui::Icon icon = ui::Icon::Warning;
    };

    static Result create(const QString& templatePath, const QString& targetPath,
                         const QString& adminPassword);
    // Empties a copied account set; throws db::DbError.
    // A new set in the empty server database `uri`, built from the schema.
    static Result createOnServer(const QString& uri, const QString& adminPassword);
    static void clearAccountSet(db::Connection& connection, const QString& adminPassword);
};
