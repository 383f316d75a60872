/*
 * Widens columns towards what their texts need, as far as the viewport has room. start() records
 * the base widths and fits at once; later, model signals queue one fit for many changes, while a
 * new viewport width fits directly. fit() measures the columns, shares out the spare width and
 * passes each changed width to the caller's apply function.
 */
#include "platform/ui/grid/ColumnFitter.h"

#include "platform/ui/grid/GridViewBase.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>

namespace ui {

ColumnFitter::ColumnFitter(GridViewBase* view, std::function<void(int, int)> apply)
    : QObject(view), m_view(view), m_apply(std::move(apply))
{
    // The view needs its model before the fitter is built, since the signals are connected to the
    // model it has now.
    const QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::rowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::rowsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::rowsChanged);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ColumnFitter::rowsChanged);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ColumnFitter::rowsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::rowsChanged);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::rowsChanged);
    view->viewport()->installEventFilter(this);
}

void ColumnFitter::start(const QSet<int>& kept)
{
    m_kept = kept;
    m_base.clear();
    for (int section = 0; section < m_view->horizontalHeader()->count(); ++section)
        m_base.insert(section, m_view->sectionWidth(section));
    m_on = true;
    fit();
}

// A fill may change the rows many times in one go; the columns are fitted once it is done.
void ColumnFitter::rowsChanged()
{
    // Dropped even while fitting is off or already queued, so that a later fit doesn't use widths
    // measured on old rows.
    m_needed.clear();
    if (!m_on || m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &ColumnFitter::fit, Qt::QueuedConnection);
}

bool ColumnFitter::eventFilter(QObject* watched, QEvent* event)
{
    // m_applying stops a resize set off by the fitter's own widths from starting a nested fit.
    if (event->type() == QEvent::Resize && m_on && !m_applying && m_view->viewport()->width() != m_fittedTo)
        fit();
    return QObject::eventFilter(watched, event);
}

void ColumnFitter::fit()
{
    m_pending = false;
    if (!m_on)
        return;
    struct Need { int section, base, needed; };
    QList<Need> needs;
    int used = 0;
    int lacking = 0;
    const int count = m_view->horizontalHeader()->count();
    for (auto it = m_base.begin(); it != m_base.end();)   // columns gone with a new layout
        it = it.key() >= count ? m_base.erase(it) : std::next(it);
    for (int section = 0; section < count; ++section) {
        if (m_view->isSectionHiddenByCaller(section))
            continue;
        // A column that came after start() takes its present width as its base.
        const int base = m_base.contains(section) ? m_base.value(section)
                                                  : *m_base.insert(section, m_view->sectionWidth(section));
        const int needed = m_kept.contains(section) ? base : neededWidth(section);
        needs.append({section, base, needed});
        used += base;
        lacking += std::max(0, needed - base);
    }
    m_fittedTo = m_view->viewport()->width();
    const int room = m_fittedTo - used;
    // With bases 50 and 50, needs 90 and 70 and a viewport of 130, room is 30 and lacking 60, so
    // the share is 0.5 and the widths become 70 and 60. Without room every column goes back to its
    // base.
    const double share = room <= 0 || lacking == 0 ? 0.0 : std::min(1.0, double(room) / lacking);
    const QScopedValueRollback<bool> applying(m_applying, true);
    for (const Need& n : std::as_const(needs)) {
        const int width = n.base + int(std::max(0, n.needed - n.base) * share);
        if (width != m_view->sectionWidth(n.section))
            m_apply(n.section, width);
    }
}

int ColumnFitter::neededWidth(int section)
{
    auto needed = m_needed.constFind(section);
    if (needed == m_needed.constEnd())
        needed = m_needed.insert(section, m_view->textWidth(section));
    return *needed;
}

} // namespace ui
