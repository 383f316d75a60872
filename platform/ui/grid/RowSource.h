#pragma once

#include <QStringList>
#include <functional>

namespace ui {

// The data rows of a list grid, read only when they are first shown or asked for: the count
// is known at once, the texts come a page at a time. A list of a hundred thousand entries so
// opens by reading what its window shows.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int count() const = 0;
    // Rows first .. first + count - 1, each as tab-separated cell texts, in order. A row that
    // cannot be read comes back empty (or is missing at the end); never throws.
    virtual QStringList rows(int first, int count) = 0;

protected:
    // The cells joined as one row's text, a tab within a cell read as a blank.
    static QString rowText(QStringList cells);
    // Pages are read while the grid paints, where no message may open: `show` runs once the
    // painting is done, and only for the first failure of this source.
    void reportLater(std::function<void()> show);

private:
    bool m_reported = false;
};

} // namespace ui
