#pragma once

#include <QString>

namespace db { class Connection; }
struct DesignerLayout;

// What the designer saves: the layout of one bill kind and the letter of its user names.
struct LayoutSaveRequest {
    int kind = 0;
    QString letter;
    const DesignerLayout* layout = nullptr;
};

// Index (0-based) of the first head field whose caption is empty or blank; -1 when none.
int firstFieldWithoutCaption(const DesignerLayout& layout);

// Writes the kind's layout rows, adds the user fields and columns created since loading to
// the bill tables and re-creates the kind's view and field captions, all in one transaction.
// Throws db::DbError (nothing changed) on any failure, also for a user name that is not of
// the designer's own pattern.
void saveDesignerLayout(db::Connection& connection, const LayoutSaveRequest& request);
