#pragma once

#include "modules/setup/DesignerLayout.h"
#include "modules/setup/LayoutSave.h"
#include "tests/billframe/BillFixture.h"

// An account set with the administrator logged in, and helpers to save designer layouts and
// to compare what a save may touch.
class SetupFixture : public BillFixture {
protected:
    DesignerLayout load(int kind = 1) { return loadDesignerLayout(db(), kind); }
    void save(const DesignerLayout& layout, int kind = 1, const QString& letter = QStringLiteral("A"))
    {
        saveDesignerLayout(db(), {kind, letter, &layout});
    }

    QStringList rows(const QString& sql)
    {
        QStringList out;
        const db::Recordset rs = db().query(sql);
        for (const QVariantList& row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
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
             + rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name IN ('icstockbill', 'icstockbillentry', 'icitem', 'vGIn', 'vGSCOut', 'vPD') ORDER BY name"));
    }

    QString declaredType(const QString& table, const QString& column)
    {
        return db().scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, column}).toString();
    }
};
