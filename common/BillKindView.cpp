/*
 * Builds, from the layout tables, the SQL view that shows the bills of one kind line by line, and
 * the captions of its columns in tblViewDesc. readKindLayout reads and checks the layout rows,
 * createViewSql and captionRows turn the result into SQL and caption rows, and remakeBillKindViews
 * replaces both for a range of kinds in one transaction. A layout that fails a check throws a
 * DbError before the commit is reached. The view and its captions must follow the same naming, so
 * a change to one usually needs the other.
 */
#include "common/BillKindView.h"

#include "common/BillKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/ServerRoles.h"

#include <QRegularExpression>
#include <QStringList>

namespace billview {

namespace {

// Linked fields get the aliases d..z; the fixed joins use a, b, c, c1, c4 and c5.
constexpr int kMaxLinkedFields = 'z' - 'd' + 1;

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString name(const QString& identifier)
{
    return db::Connection::quoteName(identifier);
}

// The value an unlinked line column shows where the line holds none.
QString emptyValueOf(const LayoutField& field)
{
    // The types not listed, 5 among them, throw, so a line column with one of them stops the view
    // from being made unless it is linked.
    switch (field.dataType) {
    case 1: case 2: case 4: case 7:
        return QStringLiteral("0");
    case 3:
        return QStringLiteral("''");
    case 6:
        return QStringLiteral("'1900-01-01'");
    default:
        throw db::DbError(QStringLiteral("表体列“%1”的数据类型 %2 无效").arg(field.fieldName).arg(field.dataType));
    }
}

void checkHeadField(const LayoutField& field)
{
    if ((field.linkKind != 0) != field.linked())
        throw db::DbError(QStringLiteral("表头字段“%1”的关联类型与关联类别不一致").arg(field.fieldName));
}

// Column expressions and joins collected while the fields are walked.
struct ViewParts {
    QStringList columns;
    QStringList joins;
    // Counts the linked fields of lines and head together, since both draw their aliases from the
    // same letters.
    int linkedCount = 0;

    QChar nextAlias()
    {
        // Checked before the alias is taken: the 23rd linked field still gets z, the 24th throws.
        if (linkedCount >= kMaxLinkedFields)
            throw db::DbError(QStringLiteral("关联字段超过 %1 个，无法建立单据视图").arg(kMaxLinkedFields));
        return QChar(u'd' + linkedCount++);
    }

    // `table` is a (head) or b (line). Unlinked head fields are text; an unlinked line
    // column shows the empty value of its data type.
    void add(const LayoutField& field, QChar table)
    {
        const QString source = QString(table) + QLatin1Char('.') + name(field.fieldName);
        if (!field.linked()) {
            // Head fields are not asked for a data type, which readKindLayout sets to 0 for them
            // and emptyValueOf would refuse.
            const QString empty = table == u'a' ? QStringLiteral("''") : emptyValueOf(field);
            columns << QStringLiteral("ifnull(%1, %2) AS %3").arg(source, empty, name(field.fieldName));
            return;
        }
        // A linked field gives three columns. For a field fdept these are fdept with the id,
        // fdeptNumber and fdeptName. The left join keeps the bill's line where the id matches no
        // item, and code and name are then empty.
        const QChar alias = nextAlias();
        columns << QStringLiteral("ifnull(%1, 0) AS %2").arg(source, name(field.fieldName))
                << QStringLiteral("ifnull(%1.fnumber, '') AS %2").arg(alias).arg(name(field.fieldName + QStringLiteral("Number")))
                << QStringLiteral("ifnull(%1.fname, '') AS %2").arg(alias).arg(name(field.fieldName + QStringLiteral("Name")));
        joins << QStringLiteral("LEFT JOIN %1 AS %2 ON %2.fitemid = %3").arg(name(field.lookupTable)).arg(alias).arg(source);
    }
};

QStringList fixedColumns(int kind)
{
    // The names here are fixed for all kinds, and captionRows repeats some of them. The checker's
    // name falls back to '' because a bill without a matching user for fchecker still has to show.
    QStringList columns{
        QStringLiteral("ifnull(a.fIsAdjustAmount, 0) AS fIsAdjustAmount"),
        QStringLiteral("a.frob"), QStringLiteral("a.finterid"), QStringLiteral("a.fstatus"),
        QStringLiteral("a.fbillno"), QStringLiteral("a.fcancellation"), QStringLiteral("a.fdate"),
        QStringLiteral("a.fOperator AS foperator"),
        QStringLiteral("ifnull(a.fchecker, 0) AS fchecker"),
        QStringLiteral("ifnull(a.fhookinterid, 0) AS fhookinterid"),
        QStringLiteral("a.fyear"), QStringLiteral("a.fperiod"),
        QStringLiteral("iif(a.fstatus = 0, '%1', '%2') AS fStatusname").arg(text(u"未审核"), text(u"已审核")),
        QStringLiteral("iif(a.fcancellation = 0, '%1', '%2') AS fcancellationName").arg(text(u"正常"), text(u"作废")),
        QStringLiteral("ifnull(c.fusername, '') AS fcheckerName"),
        QStringLiteral("c1.fusername AS foperatorName"),
        QStringLiteral("b.fentryid"), QStringLiteral("b.forderid"),
        QStringLiteral("c4.fmodel AS fmodel"),
        QStringLiteral("ifnull(c4.funit, '') AS fUnit"),
        QStringLiteral("ifnull(a.fBillNumber, '0') AS fBillNumber"),
    };
    // captionRows makes the same test, so the column and its caption come and go together.
    const BillKind* k = billkinds::find(kind);
    if (k && k->namesDirection())
        columns << QStringLiteral("iif(a.frob = 1, '%1', '%2') AS frobname").arg(k->redCaption, k->blueCaption);
    return columns;
}

const QStringList& fixedJoins()
{
    // The inner join gives one row per line, with the head's values repeated on each; a bill
    // without lines does not show. The left joins keep a line whose user, item or customer is not
    // found.
    static const QStringList joins{
        QStringLiteral("FROM icstockbill AS a"),
        QStringLiteral("INNER JOIN icstockbillentry AS b ON a.finterid = b.finterid"),
        QStringLiteral("LEFT JOIN tblUser AS c ON a.fchecker = c.fuserid"),
        QStringLiteral("LEFT JOIN tblUser AS c1 ON a.fOperator = c1.fuserid"),
        QStringLiteral("LEFT JOIN icitem AS c4 ON c4.fitemid = b.fitemid"),
        QStringLiteral("LEFT JOIN tblOrganization AS c5 ON a.fcustomerid = c5.fitemid"),
    };
    return joins;
}

void addCaptions(QList<CaptionRow>& rows, const LayoutField& field, int unlinkedType)
{
    // The id column of a linked field gets no caption, just its code and name do, and
    // `unlinkedType` does not apply to them.
    if (field.linked()) {
        rows << CaptionRow{field.fieldName + QStringLiteral("Number"), field.caption + text(u"编码"), 0}
             << CaptionRow{field.fieldName + QStringLiteral("Name"), field.caption + text(u"名称"), 0};
    } else {
        rows << CaptionRow{field.fieldName, field.caption, unlinkedType};
    }
}

// Checks a field name from a layout row against the columns of its bill table.
QString checkedFieldName(const QString& fieldName, const QStringList& columns, const QString& table)
{
    // The trimmed name is the one handed on, so blanks around a name in the layout do not reach
    // the SQL. A name that is no column of the bill table is refused here, where the message can
    // still say which field it was.
    const QString trimmed = fieldName.trimmed();
    if (trimmed.isEmpty() || !columns.contains(trimmed, Qt::CaseInsensitive))
        throw db::DbError(QStringLiteral("字段“%1”不是 %2 的列").arg(trimmed, table));
    return trimmed;
}

// The table a linked field reads code and name from: basic data lives in tblSubType, an
// accounting item in its class's own table.
QString checkedLookupTable(db::Connection& c, const db::Recordset& rs, const LayoutField& field)
{
    // fclassrow comes from a left join to tblItemClass, so null means that the class has no row
    // there. This holds for link kind 2 as well, though its table does not depend on the class.
    if (rs.isNull(QStringLiteral("fclassrow")))
        throw db::DbError(QStringLiteral("字段“%1”关联的类别 %2 不存在").arg(field.fieldName).arg(field.classId));
    const QString table = field.linkKind == 2 ? QStringLiteral("tblSubType") : rs.text(QStringLiteral("fitemtable")).trimmed();
    // Letters, digits and underscores, not starting with a digit: t_Item2 passes, while 2Item, a.b
    // and an empty name do not.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch())
        throw db::DbError(QStringLiteral("字段“%1”关联类别的表名“%2”不是有效的表名，请在基础资料自定义中改正该类别")
                              .arg(field.fieldName, table));
    const QStringList columns = c.columnsOf(table);
    // The three columns the view needs of a lookup table: fitemid to join on, fnumber and fname to
    // show.
    for (const char* needed : {"fitemid", "fnumber", "fname"}) {
        if (!columns.contains(QLatin1String(needed), Qt::CaseInsensitive))
            throw db::DbError(QStringLiteral("字段“%1”关联的表“%2”不存在或没有代码和名称").arg(field.fieldName, table));
    }
    return table;
}

// Reads one layout row; the query names its columns alike for head fields and line columns.
LayoutField readField(db::Connection& c, const db::Recordset& rs, const QStringList& columns, const QString& table)
{
    LayoutField field;
    field.fieldName = checkedFieldName(rs.text(QStringLiteral("ffieldname")), columns, table);
    field.caption = rs.text(QStringLiteral("fcaption"));
    field.dataType = int(rs.integer(QStringLiteral("ftype")));
    field.linkKind = int(rs.integer(QStringLiteral("ffieldtype")));
    field.classId = int(rs.integer(QStringLiteral("fclass")));
    // Comes last, because the lookup check uses the field's name, link kind and class, all read
    // above.
    if (field.linked())
        field.lookupTable = checkedLookupTable(c, rs, field);
    return field;
}

QList<LayoutField> readFields(db::Connection& c, const QString& sql, int kind, const QString& table)
{
    // Read once for the whole layout, then used to check each row's field name.
    const QStringList columns = c.columnsOf(table);
    QList<LayoutField> fields;
    db::Recordset rs = c.query(sql, {kind});
    for (; !rs.eof(); rs.moveNext())
        fields << readField(c, rs, columns, table);
    return fields;
}

} // namespace

QString viewNameOfKind(int kind)
{
    const BillKind* k = billkinds::find(kind);
    return k ? k->view : QString();
}

KindLayout readKindLayout(db::Connection& c, int kind)
{
    // Refused at the start, since an unknown kind has no view name for createViewSql to use.
    if (viewNameOfKind(kind).isEmpty())
        throw db::DbError(QStringLiteral("未知的单据类型 %1").arg(kind));
    KindLayout layout;
    layout.kind = kind;
    // Built-in columns first, then by role; the column position settles ties.
    layout.lineColumns = readFields(c, QStringLiteral(
        "SELECT e.fFieldName AS ffieldname, e.fcaption, e.fType AS ftype, e.fFieldType AS ffieldtype,"
        " e.fColId AS fclass, k.fitemclassid AS fclassrow, k.fitemtable"
        " FROM tblBillInfoEntry AS e LEFT JOIN tblItemClass AS k ON k.fitemclassid = e.fColId"
        " WHERE e.ftypeid = ? AND ifnull(e.fIsInsert, 0) <> 0"
        " ORDER BY e.fSystemType DESC, e.fSystemTypeId, e.fCol"), kind, QStringLiteral("icstockbillentry"));
    // ftype is a constant 0 because unlinked head fields are shown as text whatever they hold.
    layout.headFields = readFields(c, QStringLiteral(
        "SELECT h.ffieldname, h.fcaption, 0 AS ftype, h.fFieldType AS ffieldtype,"
        " h.fitemclassid AS fclass, k.fitemclassid AS fclassrow, k.fitemtable"
        " FROM tblBillInfo AS h LEFT JOIN tblItemClass AS k ON k.fitemclassid = h.fitemclassid"
        " WHERE h.ftypeid = ? ORDER BY h.findex"), kind, QStringLiteral("icstockbill"));
    return layout;
}

QString createViewSql(const KindLayout& layout)
{
    ViewParts parts;
    parts.columns = fixedColumns(layout.kind);
    for (const LayoutField& field : layout.lineColumns) {
        // The selling price a delivery note prints, beside the selling amount: as the line keeps
        // it, else (a line saved before it was kept) the amount over the quantity.
        if (field.fieldName.compare(QLatin1String("fSalePrice"), Qt::CaseInsensitive) == 0)
            continue;
        parts.add(field, QLatin1Char('b'));
        // The column comes with famountTax, and an fSalePrice row of the layout is skipped above
        // so that the name does not occur twice. A stored price, 0 included, is kept; where it is
        // null, an amount of 30 over a quantity of 4 gives 7.5, and a quantity of 0 gives 0.
        if (field.fieldName.compare(QLatin1String("famountTax"), Qt::CaseInsensitive) == 0)
            parts.columns << QStringLiteral("coalesce(b.fSalePrice, CASE WHEN ifnull(b.fqty, 0) = 0 THEN 0 "
                                            "ELSE ifnull(b.famountTax, 0) / b.fqty END) AS fSalePrice");
    }
    for (const LayoutField& field : layout.headFields) {
        // Line columns are not put through this check; a head field whose link kind and class
        // disagree stops the view.
        checkHeadField(field);
        parts.add(field, QLatin1Char('a'));
    }
    // The columns and joins were collected in step, so each alias used in the select list has its
    // join. The WHERE keeps the view to one kind, as all kinds share icstockbill.
    return QStringLiteral("CREATE VIEW %1 AS\nSELECT ").arg(name(viewNameOfKind(layout.kind)))
         + parts.columns.join(QStringLiteral(",\n       ")) + QLatin1Char('\n')
         + (fixedJoins() + parts.joins).join(QLatin1Char('\n'))
         + QStringLiteral("\nWHERE a.ftrantype = %1").arg(layout.kind);
}

QList<CaptionRow> captionRows(const KindLayout& layout)
{
    // Some names differ from those in fixedColumns in letter case, such as fstatusName and
    // fStatusname. SQL takes them as the same column, so matching captions to columns has to
    // ignore case.
    QList<CaptionRow> rows{
        {QStringLiteral("fbillno"), text(u"单据编号"), 0},
        {QStringLiteral("fdate"), text(u"单据日期"), 0},
        {QStringLiteral("fstatusName"), text(u"状态"), 0},
        {QStringLiteral("fcancellationName"), text(u"作废情况"), 0},
        {QStringLiteral("fcheckername"), text(u"审核人"), 0},
        {QStringLiteral("fOperatorName"), text(u"制单人"), 0},
        {QStringLiteral("fModel"), text(u"规格型号"), 0},
        {QStringLiteral("fUnit"), text(u"计量单位"), 0},
    };
    const BillKind* k = billkinds::find(layout.kind);
    if (k && k->namesDirection())
        rows << CaptionRow{QStringLiteral("frobname"), k->directionCaption, 0};
    // Data types 1 and 2 are stored as field type 1, the others as 0. An fSalePrice row of the
    // layout gets its caption here, although createViewSql writes that column itself.
    for (const LayoutField& field : layout.lineColumns)
        addCaptions(rows, field, field.dataType == 1 || field.dataType == 2 ? 1 : 0);
    for (const LayoutField& field : layout.headFields)
        addCaptions(rows, field, 0);
    return rows;
}

namespace {

// The view of bill kind `kind` and its captions made anew, in the caller's transaction.
void remakeBillKindView(db::Connection& c, int kind)
{
    // Layout and SQL are made ready before anything of this kind is deleted, so a bad layout row
    // throws while its old captions and view still stand.
    const KindLayout layout = readKindLayout(c, kind);
    const QString createSql = createViewSql(layout);
    c.execute(QStringLiteral("DELETE FROM tblViewDesc WHERE ftypeid = ?"), {kind});
    for (const CaptionRow& row : captionRows(layout)) {
        c.execute(QStringLiteral("INSERT INTO tblViewDesc (ftypeid, fFieldName, fFieldDesc, fFieldType) VALUES (?, ?, ?, ?)"),
                  {kind, row.fieldName, row.caption, row.fieldType});
    }
    // Schema statements bypass the statement cache: they are run once and change the schema.
    c.executeScript(QStringLiteral("DROP VIEW IF EXISTS %1").arg(name(viewNameOfKind(kind))));
    c.executeScript(createSql);
}

void remakeBillKindViews(db::Connection& c, int first, int last)
{
    // One transaction spans the whole range, so a kind that throws keeps the commit from being
    // reached for the others too.
    db::Transaction tx(c);
    // On a server the clerks' views that keep what goods cost stand on the kinds' views: they
    // go first, and are made again over the new ones.
    db::ServerRoles::dropCostMask(c);
    for (int kind = first; kind <= last; ++kind)
        remakeBillKindView(c, kind);
    // Before the commit, so that the new views do not become visible to others without the clerks'
    // views over them.
    db::ServerRoles::keepCostFromClerks(c);
    tx.commit();
}

} // namespace

void recreateBillKindView(db::Connection& c, int kind)
{
    remakeBillKindViews(c, kind, kind);
}

void recreateBillKindViews(db::Connection& connection)
{
    // Both ends are included, and each number has to be a known kind, as readKindLayout throws on
    // one that is not. A kind numbered above 9 would need a higher bound here.
    remakeBillKindViews(connection, 0, 9);
}

} // namespace billview
