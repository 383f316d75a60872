/*
 * Files a column number under the role it plays in the layout; a later call for the same role
 * overwrites the earlier one.
 */
#include "billframe/store/ColumnRoles.h"

void ColumnRoles::record(int role, int col)
{
    switch (role) {
    case ItemCode: itemCode = col; break;
    case ItemName: itemName = col; break;
    case Model: model = col; break;
    case Unit: unit = col; break;
    case Quantity: qty = col; break;
    case Price: price = col; break;
    case Role7: role7 = col; break;
    case Rate: rate = col; break;
    case Amount: amount = col; break;
    case Role10: role10 = col; break;
    case Batch: batch = col; break;
    default:
        // Role 1003 goes to itemField[3]; role 11 fits nothing and is dropped.
        if (role >= ItemFieldA && role <= ItemFieldH)
            itemField[role - ItemFieldA] = col;
        break;
    }
}
