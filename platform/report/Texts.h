#pragma once

#include <QString>

namespace rk::texts {

inline QString pageOfPages(int page, int count)
{
    return QStringLiteral("第 %1 页  共 %2 页").arg(page).arg(count);
}
inline const QString exportPdfFailed = QStringLiteral("导出PDF失败!");
inline const QString printFailed = QStringLiteral("打印失败!");
inline const QString unreadableTemplate = QStringLiteral("模板格式无法识别，已使用空白模板。");
inline const QString previewCaption = QStringLiteral("打印预览 - ");
inline const QString pdfFilter = QStringLiteral("PDF文件(*.pdf)|*.pdf");

} // namespace rk::texts
