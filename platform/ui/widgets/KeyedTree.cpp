/*
 * Pairs a tree with a hash from key to item, and stores the key in the item too, so lookups run
 * both ways. addNode() and clearNodes() change tree and hash together; deleting items through the
 * base class would leave dangling pointers in the hash. Mouse and keyboard moves leave as signals
 * that carry keys instead of items.
 */
#include "platform/ui/widgets/KeyedTree.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace ui {

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

KeyedTree::KeyedTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Q_EMIT nodeDoubleClicked(keyOf(item)); });
    // The item is null when nothing is current any more; the signal then carries an empty key.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { Q_EMIT currentKeyChanged(keyOf(item)); });
}

bool KeyedTree::addNode(const QString& parentKey, const QString& key, const QString& text, const QIcon& icon)
{
    if (m_nodes.contains(key))
        return false;
    // An unknown key yields null here, so a parent must be added before its children or they land
    // at the top level.
    QTreeWidgetItem* parent = m_nodes.value(parentKey);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setIcon(0, icon);
    item->setData(0, kKeyRole, key);
    m_nodes.insert(key, item);
    return true;
}

void KeyedTree::clearNodes()
{
    // Clearing can change the current item, which would otherwise be announced as a move.
    const QSignalBlocker silent(this);
    m_nodes.clear();
    clear();
}

QString KeyedTree::nodeText(const QString& key) const
{
    const QTreeWidgetItem* item = m_nodes.value(key);
    return item ? item->text(0) : QString();
}

QString KeyedTree::parentKey(const QString& key) const
{
    const QTreeWidgetItem* item = m_nodes.value(key);
    // A top-level node has no parent item and gives an empty key, just as an unknown key does.
    return item ? keyOf(item->parent()) : QString();
}

QString KeyedTree::selectedKey() const
{
    return keyOf(currentItem());
}

void KeyedTree::selectKey(const QString& key)
{
    const QSignalBlocker silent(this);
    if (QTreeWidgetItem* item = m_nodes.value(key))
        setCurrentItem(item);
}

void KeyedTree::ensureKeyVisible(const QString& key)
{
    QTreeWidgetItem* item = m_nodes.value(key);
    if (!item)
        return;
    // Starts at the parent, so the node itself stays expanded or collapsed as it was.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    scrollToItem(item);
}

QString KeyedTree::keyOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

} // namespace ui
