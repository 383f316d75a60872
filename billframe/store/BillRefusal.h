#pragma once

#include "billframe/store/MessageKind.h"

#include <QString>

// Why a bill was not saved, with the message the operator sees and where to put the focus.
struct BillRefusal {
    enum class Focus { None, LookupField, TextField, Cell };

    QString text;
    MessageKind kind = MessageKind::Warning;
    Focus focus = Focus::None;
    int index = 0;    // the head field (1-based) for LookupField and TextField
    int row = 0;      // the grid cell for Cell
    int col = 0;
};
