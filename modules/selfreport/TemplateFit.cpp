/*
 * Compares a report template's fields with the columns a query returned.
 */
#include "modules/selfreport/TemplateFit.h"

#include "platform/report/TemplateIo.h"

namespace templatefit {

bool showsNoneOf(const QByteArray& templateBytes, const QStringList& columns)
{
    const std::optional<rk::Template> t = rk::TemplateIo::fromJson(templateBytes);
    // Automatic columns without designed ones are made from the rows, so their names cannot miss;
    // unreadable templates also end here.
    if (!t || (t->grid.autoColumns && t->grid.columns.empty()))
        return false;
    for (const QString& column : columns)
        if (t->fieldIndex(column) >= 0)
            return false;
    return true;
}

QString noneShownText()
{
    return QStringLiteral("报表模板中没有一个字段与SQL语句查询出的列同名，报表的各行将是空的。\n"
                          "请在“修改”中选用通用的“自定义报表.grf”模板，或在“报表页面设计”中使用与查询结果的列同名的字段。");
}

} // namespace templatefit
