#pragma once

#include "platform/ui/grid/RowSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <deque>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace ui {

// Very many rows for a list grid, made away from the window's thread and kept compactly: a row
// is its parts joined by tabs, and a part that repeats is kept once, so a year of bill lines
// holds each bill's cells once for its lines and each item's once for the whole list. The texts
// lie side by side in large blocks, not one allocation a row; the grid reads a page of them
// when it first shows it.
class CompactRows : public RowSource {
public:
    // How a part of the rows repeats: not at all (each row keeps its own), as the row before's
    // (the rows come grouped by it), or anywhere among the rows (few distinct texts).
    enum class Repeats { Never, AsRowBefore, Anywhere };

    explicit CompactRows(std::vector<Repeats> parts);

    // A row of exactly as many parts as the store was made for, each its cells joined by tabs.
    void append(std::initializer_list<QByteArrayView> parts);
    void append(std::span<const QByteArrayView> parts);
    // Row `r`'s parts joined by tabs, as UTF-8.
    QByteArray row(int r) const;

    int count() const override;
    QStringList rows(int first, int count) override;

private:
    // Where a text lies: its block in the high half, its offset in the low half.
    using Place = quint64;
    Place keep(QByteArrayView text);
    QByteArrayView textAt(Place place) const;
    Place placeOf(std::size_t part, QByteArrayView text);

    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    std::vector<Repeats> m_parts;
    std::vector<Block> m_blocks;
    std::deque<Place> m_places;                    // each row's parts, row after row
    std::vector<QByteArray> m_before;              // the row before's parts of the kind AsRowBefore
    std::vector<Place> m_beforePlace;
    std::vector<QHash<QByteArray, Place>> m_seen;  // the parts of the kind Anywhere
    int m_count = 0;
};

} // namespace ui
