#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>

namespace ui {

// A data row of a list grid as its model keeps it: the cells joined by tabs, as UTF-8. A row
// appended as a list, or one of whose cells was given a tab, keeps a list instead.
struct FlexRow {
    QByteArray packed;
    std::unique_ptr<QStringList> loose;
    int style = 0;        // index into the model's table of row looks
    int sourceRow = -1;   // the row source's row not read yet; -1 once the texts are here
};

} // namespace ui
