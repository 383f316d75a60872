#pragma once

#include <QString>

namespace rk::texts {

inline QString pageOfPages(int page, int count)
{
    return QStringLiteral("第 %1 页  共 %2 页").arg(page).arg(count);
}
inline const QString exportPdfFailed = QStringLiteral("导出PDF失败!");
inline QString exportPdfWritten(const QString& path)
{
    return QStringLiteral("已导出PDF文件：\n%1").arg(path);
}
inline const QString printFailed = QStringLiteral("打印失败!");
// A template that did not load is never printed as a blank page.
inline QString unreadableTemplate(const QString& action, const QString& reason)
{
    return QStringLiteral("打印模板无法读取（文件已损坏或不是打印模板），没有%1。\n"
                          "请在打印设计中重新设计并保存此模板，或删除它以使用默认模板。\n（%2）")
        .arg(action, reason);
}
// Columns too narrow for some figure, which printed as "###", and how to widen them.
inline QString narrowColumns(const QStringList& titles, const QString& howToWiden)
{
    return QStringLiteral("以下列太窄，有数字无法完整打印，已印为“###”：%1。%2")
        .arg(titles.join(QStringLiteral("、")), howToWiden);
}
inline const QString widenInDesigner =
    QStringLiteral("单据请在打印模板设计中加宽这些列；报表和列表按窗口中的列宽打印，在窗口中拖宽这些列即可。");
inline const QString widenInGrid = QStringLiteral("请在报表中拖宽这些列，再打开打印预览。");
inline const QString previewCaption = QStringLiteral("打印预览 - ");
inline const QString pdfFilter = QStringLiteral("PDF文件(*.pdf)|*.pdf");

} // namespace rk::texts
