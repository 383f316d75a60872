#pragma once

#include "billframe/store/BillData.h"

// A saved bill as the editor shows it again: its head and lines as they were typed (values of
// red columns back to their positive form) and its state.
struct StoredBill {
    BillData data;
    QString serial;            // fBillNumber
    int status = 0;            // fstatus: 0 not checked
    bool checked = false;
    bool cancelled = false;
    QString operatorName;
    QString checkerName;
};
