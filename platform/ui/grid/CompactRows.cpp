/*
 * Appending turns each part into a place, either that of a fresh copy in the blocks or that of an
 * equal text kept before, and pushes it on m_places. Reading goes back the same way: the row
 * number gives the positions in m_places, and each place leads to a block and an offset. Texts are
 * neither moved nor changed once written, so a place stays good while the store grows.
 */
#include "platform/ui/grid/CompactRows.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {

constexpr std::size_t kBlockBytes = std::size_t(4) << 20;   // few blocks, each a separate map of pages
using Length = quint32;                                     // written before each text

} // namespace

CompactRows::CompactRows(std::vector<Repeats> parts)
    : m_parts(std::move(parts)), m_before(m_parts.size()), m_beforePlace(m_parts.size()), m_seen(m_parts.size())
{
}

CompactRows::Place CompactRows::keep(QByteArrayView text)
{
    const std::size_t needed = sizeof(Length) + std::size_t(text.size());
    // Only the last block is tried, so room left at the end of earlier ones stays empty. A text
    // larger than kBlockBytes gets a block of exactly its own size.
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < needed) {
        const std::size_t size = std::max(kBlockBytes, needed);
        m_blocks.push_back(Block{std::make_unique_for_overwrite<char[]>(size), size, 0});
    }
    Block& block = m_blocks.back();
    const Length length = Length(text.size());
    // Copied as bytes, since a length can start at any offset and need not be aligned for a
    // quint32.
    std::memcpy(block.bytes.get() + block.used, &length, sizeof length);
    if (!text.isEmpty())
        std::memcpy(block.bytes.get() + block.used + sizeof length, text.data(), std::size_t(text.size()));
    // Block 2 with 100 bytes used gives (2 << 32) | 100. The offset fits the low half, because a
    // block above 4 MiB holds one text, at offset 0.
    const Place place = (Place(m_blocks.size() - 1) << 32) | Place(block.used);
    block.used += needed;
    return place;
}

QByteArrayView CompactRows::textAt(Place place) const
{
    const Block& block = m_blocks[std::size_t(place >> 32)];
    const char* at = block.bytes.get() + (place & 0xffffffffu);
    Length length = 0;
    std::memcpy(&length, at, sizeof length);
    return QByteArrayView(at + sizeof length, qsizetype(length));
}

CompactRows::Place CompactRows::placeOf(std::size_t part, QByteArrayView text)
{
    switch (m_parts[part]) {
    case Repeats::AsRowBefore:
        // The first row has no row before it: an empty part would equal the initial m_before and
        // take a place never written.
        if (m_count == 0 || m_before[part] != text) {
            m_before[part] = text.toByteArray();
            m_beforePlace[part] = keep(text);
        }
        return m_beforePlace[part];
    case Repeats::Anywhere: {
        QHash<QByteArray, Place>& seen = m_seen[part];
        // Looked up in place: most rows find their text, and need no copy of it.
        const auto found = seen.constFind(QByteArray::fromRawData(text.data(), text.size()));
        if (found != seen.constEnd())
            return found.value();
        const Place place = keep(text);
        // The key must own its bytes; the one used for the lookup only borrows the caller's.
        seen.insert(text.toByteArray(), place);
        return place;
    }
    case Repeats::Never:
        break;
    }
    return keep(text);
}

void CompactRows::append(std::initializer_list<QByteArrayView> parts)
{
    append(std::span<const QByteArrayView>(parts.begin(), parts.size()));
}

void CompactRows::append(std::span<const QByteArrayView> parts)
{
    Q_ASSERT(parts.size() == m_parts.size());
    std::size_t part = 0;
    for (const QByteArrayView text : parts)
        m_places.push_back(placeOf(part++, text));
    // Raised after the parts, so that placeOf sees 0 for every part of the first row.
    ++m_count;
}

QByteArray CompactRows::row(int r) const
{
    // With 3 parts a row, row 2 starts at place 6; `r` is not checked here.
    const std::size_t first = std::size_t(r) * m_parts.size();
    qsizetype size = qsizetype(m_parts.size()) - 1;
    for (std::size_t p = 0; p < m_parts.size(); ++p)
        size += textAt(m_places[first + p]).size();
    QByteArray text;
    text.reserve(size);
    for (std::size_t p = 0; p < m_parts.size(); ++p) {
        if (p > 0)
            text += '\t';
        text += textAt(m_places[first + p]);
    }
    return text;
}

int CompactRows::count() const
{
    return m_count;
}

QStringList CompactRows::rows(int first, int count)
{
    QStringList texts;
    // A negative `first` uses up part of the count: rows(-2, 5) ends at 3 and gives rows 0 to 2.
    const int end = std::min(m_count, first + std::max(0, count));
    for (int r = std::max(0, first); r < end; ++r)
        texts << QString::fromUtf8(row(r));
    return texts;
}

} // namespace ui
