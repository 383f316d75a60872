#pragma once

#include "modules/setup/DesignerLayout.h"
#include "modules/setup/LayoutSave.h"
#include "tests/billframe/BillFixture.h"

#include <QHash>

// An account set with the administrator logged in, and helpers to save designer layouts and
// to compare what a save may touch.
class SetupFixture : public BillFixture {
protected:
    DesignerLayout load(int kind = 1) { return loadDesignerLayout(db(), kind); }
    void save(const DesignerLayout& layout, int kind = 1, const QString& letter = QStringLiteral("A"))
    {
        saveDesignerLayout(db(), {kind, letter, &layout});
    }

    // A server's "rowid" column stands in for a file's hidden one: it numbers rows, it holds no data.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        const db::Recordset rs = db().query(sql);
        const qsizetype rowid = rs.columns().indexOf(QStringLiteral("rowid"));
        for (const QVariantList& row : rs.rows()) {
            QStringList cells;
            for (qsizetype i = 0; i < row.size(); ++i)
                if (i != rowid)
                    cells << (row.at(i).isNull() ? QStringLiteral("<null>") : row.at(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Layout rows, captions and the schema of the bill tables and the kind's view.
    QStringList everythingASaveTouches(int kind = 1)
    {
        const QString k = QString::number(kind);
        return rows(QStringLiteral("SELECT * FROM tblBillInfo WHERE ftypeid = %1 ORDER BY findex").arg(k))
             + rows(QStringLiteral("SELECT * FROM tblBillInfoEntry WHERE ftypeid = %1 ORDER BY fCol, rowid").arg(k))
             + rows(QStringLiteral("SELECT * FROM tblViewDesc WHERE ftypeid = %1 ORDER BY rowid").arg(k))
             + schemaOf(QStringLiteral("'icstockbill', 'icstockbillentry', 'icitem', 'vGIn', 'vGSCOut', 'vPD'"));
    }

    // The definitions of the tables and views named (a quoted list), from the engine's catalog.
    QStringList schemaOf(const QString& names)
    {
        if (!onServer())
            return rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name IN (%1) ORDER BY name").arg(names));
        return rows(QStringLiteral(
            "SELECT c.relname, coalesce(pg_get_viewdef(c.oid), ''),"
            " string_agg(a.attname || ' ' || format_type(a.atttypid, a.atttypmod), ', ' ORDER BY a.attnum)"
            " FROM pg_class AS c JOIN pg_attribute AS a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
            " WHERE c.relnamespace = current_schema()::regnamespace AND c.relname IN (%1)"
            " GROUP BY c.oid, c.relname ORDER BY c.relname").arg(names.toLower()));
    }

    // The column's type as the program declared it; a server's names for the same types are
    // read back as the program's.
    QString declaredType(const QString& table, const QString& column)
    {
        static const QHash<QString, QString> programNames{
            {QStringLiteral("integer"), QStringLiteral("INTEGER")},
            {QStringLiteral("double precision"), QStringLiteral("REAL")},
            {QStringLiteral("character varying(200)"), QStringLiteral("VARCHAR(200)")},
            {QStringLiteral("datetime"), QStringLiteral("DATETIME")}};
        const QString type = db().scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE lower(name) = lower(?)"),
                                         {table, column}).toString();
        return programNames.value(type, type);
    }
};
