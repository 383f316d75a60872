#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

class QDialog;
class QMenuBar;
class QPushButton;
class QWidget;
namespace ui { class KeyedToolBar; }

// The menu and tool bar the module's list and editor windows share.
namespace selfreport {

// A named push button that Enter does not press by itself.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent);
// A 文件(&F) menu holding 关闭, which closes `window`.
QMenuBar* fileMenu(QDialog* window, const QKeySequence& closeKey = {});
// One button per (key, caption), then 关闭 (key "Exit"), which closes `window`; the other
// keys go to `act`.
ui::KeyedToolBar* toolBar(QDialog* window, const QList<std::pair<QString, QString>>& buttons,
                          const std::function<void(const QString&)>& act);

} // namespace selfreport
