#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// The rights catalogue (tblSystemPrivillenge) and a user's grants (tblUserPrivillenge).
namespace RightsStore {

struct Group {
    int id = 0;
    QString label;   // "(A)入库单"
};

struct Right {
    int id = 0;
    bool granted = false;
    QString label;   // "(A01)入库单新增、修改、删除、作废"
};

QList<Group> groups(db::Connection& connection);
// The rights of one group (0: every group) in code order, ticked where `userId` holds them.
QList<Right> rights(db::Connection& connection, int groupId, int userId);
// Withdraws the user's grants of `shown` and grants those of them in `granted`, in one
// transaction; grants of other rights stay.
void saveGrants(db::Connection& connection, int userId, const QList<int>& shown, const QList<int>& granted);

} // namespace RightsStore
