#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QKeyEvent;

namespace ui {

class SpreadModel;
class SpreadView;

// Editors and painting of sheet-grid cells: one editor per cell kind, the lock colour, the
// formatted text, check boxes and the drop button of list cells.
class SpreadDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SpreadDelegate(SpreadModel* model, SpreadView* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* editor() const { return m_editor; }
    QString editorText() const;
    // Starts typing over the cell's text, as a key pressed on a cell does.
    void typeKey(QKeyEvent* event);
    // Hands a key that reached the view to the open editor.
    void sendKey(QKeyEvent* event);
    // True while a key handed to the editor is on its way; one the editor ignores comes back
    // to the view through its parents.
    bool isForwarding() const { return m_forwarding; }
    void openEditorList();
    static int buttonWidth();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QWidget* keyTarget() const;
    QWidget* createNumberEditor(QWidget* parent, const QModelIndex& index) const;
    void paintCheck(QPainter* painter, const QRect& rect, bool ticked, const QString& caption) const;
    void paintButton(QPainter* painter, const QRect& rect) const;

    SpreadModel* m_model;
    SpreadView* m_view;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_loading = false;
    bool m_forwarding = false;
};

} // namespace ui
