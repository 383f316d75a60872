#pragma once

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

namespace ui {

// A tree whose nodes are found by string keys ("D0", "D" + id).
class KeyedTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit KeyedTree(QWidget* parent = nullptr);

    // An empty or unknown parent key makes a top-level node; false when the key exists.
    bool addNode(const QString& parentKey, const QString& key, const QString& text, const QIcon& icon = {});
    void clearNodes();
    bool contains(const QString& key) const { return m_nodes.contains(key); }
    QString nodeText(const QString& key) const;
    QString parentKey(const QString& key) const;
    QString selectedKey() const;
    void selectKey(const QString& key);
    void ensureKeyVisible(const QString& key);   // expands its ancestors and scrolls to it

Q_SIGNALS:
    void nodeDoubleClicked(const QString& key);
    // The operator moved to another node, by mouse or keyboard. selectKey() and clearNodes()
    // stay silent: the window that moves the tree shows what it moved to itself.
    void currentKeyChanged(const QString& key);

private:
    QString keyOf(const QTreeWidgetItem* item) const;

    QHash<QString, QTreeWidgetItem*> m_nodes;
};

} // namespace ui
