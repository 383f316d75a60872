-- Start rows of the kinds a set issues with 启用多仓库与全部单据: rights, journals and print
-- template rows. A new set gets them with the others; a set made before them gains what it
-- lacks when the option is turned on, so every statement adds only rows the set does not have.
-- The journals take the columns they share with 采购入库单 from its start rows.

-- Rights: the kind, then new, check, print and query, as for the first kinds.
WITH kind(parent, letter, name) AS (VALUES
    (7, 'D', '完工入库单'), (8, 'E', '销售出库单'), (9, 'F', '其它入库单'),
    (10, 'G', '其它出库单'), (15, 'H', '仓库调拨单')),
act(n, code, what) AS (VALUES
    (0, '', ''), (1, '01', '新增、修改、删除、作废'), (2, '02', '审核'), (3, '03', '打印'), (4, '20', '查询')),
right_row(fitemid, fnumber, fname, fparentid, fisdetail) AS (
    SELECT iif(act.n = 0, kind.parent, 100 + 10 * kind.parent + act.n), kind.letter || act.code,
           kind.name || act.what, iif(act.n = 0, 0, kind.parent), iif(act.n = 0, 0, 1)
    FROM kind CROSS JOIN act)
INSERT INTO tblSystemPrivillenge (fitemid, fnumber, fname, fparentid, fisdetail)
SELECT fitemid, fnumber, fname, fparentid, fisdetail FROM right_row AS r
WHERE NOT EXISTS (SELECT 1 FROM tblSystemPrivillenge AS p WHERE p.fitemid = r.fitemid)
ORDER BY fitemid;

-- Journals ---------------------------------------------------------------------------------

WITH kind(k, fView, fBillName) AS (VALUES
    (2, 'vGWGIn',       '完工入库单'),
    (4, 'vGProductOut', '销售出库单'),
    (7, 'vGOtherIn',    '其它入库单'),
    (8, 'vGOtherOut',   '其它出库单'),
    (9, 'vGMove',       '仓库调拨单'))
INSERT INTO tblFindInfo (fTypeId, fView, fBillName)
SELECT k, fView, fBillName FROM kind
WHERE NOT EXISTS (SELECT 1 FROM tblFindInfo AS f WHERE f.fTypeId = kind.k)
ORDER BY k;

-- Columns: those of 采购入库单 but its supplier, warehouse and direction (places 3-5), and the
-- kind's own in those places.
WITH own(k, pos, fFieldName, fTitleName) AS (VALUES
    (2, 3, 'fdeptidName',     '生产部门'),
    (2, 4, 'fstockid1Name',   '仓库'),
    (2, 5, 'fnote',           '备注'),
    (4, 3, 'fcustomeridName', '客户'),
    (4, 4, 'fstockid1Name',   '仓库'),
    (4, 5, 'fnote',           '备注'),
    (7, 3, 'fstockid1Name',   '仓库'),
    (7, 5, 'fnote',           '备注'),
    (8, 3, 'fstockid1Name',   '仓库'),
    (8, 5, 'fnote',           '备注'),
    (9, 3, 'fstockid1Name',   '调出仓库'),
    (9, 4, 'fstockid2Name',   '调入仓库'),
    (9, 5, 'fnote',           '备注')),
kind AS (SELECT DISTINCT k FROM own),
entry AS (
    SELECT kind.k, s.fEntryId AS pos, s.fFieldName, s.fTitleName, s.fAlign, s.fDataFormat, s.fIsSum
    FROM kind CROSS JOIN tblFindInfoEntry AS s
    WHERE s.ftypeid = 1 AND s.fEntryId NOT IN (3, 4, 5)
    UNION ALL
    SELECT k, pos, fFieldName, fTitleName, 1, '', 0 FROM own)
INSERT INTO tblFindInfoEntry (ftypeid, fEntryId, fFieldName, fTitleName, fAlign, fDataFormat,
                              fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth)
SELECT k, pos, fFieldName, fTitleName, fAlign, fDataFormat, 1, fIsSum, iif(pos <= 9, 1, 0), 1, 0
FROM entry
WHERE NOT EXISTS (SELECT 1 FROM tblFindInfoEntry AS f WHERE f.ftypeid = entry.k)
ORDER BY k, pos;

-- 销售出库单's journal lists what each line sold for, last, summed: a clerk who may not see
-- costs sees the bill's money there all the same.
INSERT INTO tblFindInfoEntry (ftypeid, fEntryId, fFieldName, fTitleName, fAlign, fDataFormat,
                              fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth)
SELECT 4, (SELECT max(fEntryId) + 1 FROM tblFindInfoEntry WHERE ftypeid = 4), 'famountTax', '销售金额', 7, '#,###.##',
       1, 1, 0, 1, 0
WHERE EXISTS (SELECT 1 FROM tblFindInfoEntry WHERE ftypeid = 4)
  AND NOT EXISTS (SELECT 1 FROM tblFindInfoEntry WHERE ftypeid = 4 AND lower(fFieldName) = 'famounttax');

-- Query fields: number and date, the kind's own, then those of 采购入库单 after its supplier.
WITH own(k, pos, fFieldName, fTitlename, fNumType, class, byName) AS (VALUES
    (2, 3, 'fdeptidNumber',     '生产部门代码', 2, 5, 0),
    (2, 4, 'fdeptidName',       '生产部门名称', 2, 5, 1),
    (2, 5, 'fstockid1Name',     '仓库',         2, 4, 1),
    (4, 3, 'fcustomeridNumber', '客户代码',     2, 1, 0),
    (4, 4, 'fcustomeridName',   '客户名称',     2, 1, 1),
    (4, 5, 'fstockid1Name',     '仓库',         2, 4, 1),
    (7, 3, 'fstockid1Name',     '仓库',         2, 4, 1),
    (8, 3, 'fstockid1Name',     '仓库',         2, 4, 1),
    (9, 3, 'fstockid1Name',     '调出仓库',     2, 4, 1),
    (9, 4, 'fstockid2Name',     '调入仓库',     2, 4, 1)),
kind AS (SELECT DISTINCT k FROM own),
field AS (
    SELECT kind.k, iif(s.fEntryId <= 2, s.fEntryId, s.fEntryId + 10) AS pos, s.fFieldName, s.fTitlename,
           s.fNumType, s.fItemclassid AS class, s.fNumberName AS byName
    FROM kind CROSS JOIN tblFindInfoEntry2 AS s
    WHERE s.ftypeid = 1 AND s.fFieldName NOT IN ('fsupplyidNumber', 'fsupplyidName')
    UNION ALL
    SELECT * FROM own)
INSERT INTO tblFindInfoEntry2 (ftypeid, fEntryId, fFieldName, fTitlename, fNumType, fItemclassid,
                               fNumberName, fIsDefault)
SELECT k, row_number() OVER (PARTITION BY k ORDER BY pos), fFieldName, fTitlename, fNumType, class,
       byName, 1
FROM field
WHERE NOT EXISTS (SELECT 1 FROM tblFindInfoEntry2 AS f WHERE f.ftypeid = field.k)
ORDER BY k, pos;

-- Print template rows, named after the journals; their contents come with the build's templates.
INSERT INTO tblBillPrint (ftypeid, fFileName, fViewName)
SELECT f.fTypeId, f.fBillName || '.grf', f.fView FROM tblFindInfo AS f
WHERE f.fTypeId IN (2, 4, 7, 8, 9)
  AND NOT EXISTS (SELECT 1 FROM tblBillPrint AS b WHERE b.ftypeid = f.fTypeId)
ORDER BY f.fTypeId;

-- A transfer laid out by an earlier build had the date between its two warehouses; where its
-- head still stands as shipped, the warehouses go side by side below the date.
UPDATE tblBillInfo
SET fleft = CASE ffieldname WHEN 'fstockid1' THEN 200 WHEN 'fstockid2' THEN 4200 ELSE 7600 END,
    ftop = 1680,
    fwidth = 2400
WHERE ftypeid = 9
  AND 3 = (SELECT count(*) FROM tblBillInfo AS b WHERE b.ftypeid = 9)
  AND 3 = (SELECT count(*) FROM tblBillInfo AS b
           WHERE b.ftypeid = 9 AND ((b.ffieldname = 'fstockid1' AND b.fleft = 200 AND b.ftop = 1260 AND b.fwidth = 2400)
                                 OR (b.ffieldname = 'fstockid2' AND b.fleft = 7600 AND b.ftop = 1260 AND b.fwidth = 2400)
                                 OR (b.ffieldname = 'fnote' AND b.fleft = 4200 AND b.ftop = 1680 AND b.fwidth = 4200)));

-- Who may see the cost on a 销售出库单: its 单价 and 金额 columns, and a selling price under the
-- cost in red. A clerk has it only once it is given.
INSERT INTO tblSystemPrivillenge (fitemid, fnumber, fname, fparentid, fisdetail)
SELECT 185, 'E04', '销售出库单查看成本', 8, 1
WHERE NOT EXISTS (SELECT 1 FROM tblSystemPrivillenge WHERE fitemid = 185);

-- The selling price a 销售出库单 line is typed or filled at, kept with the line beside the
-- amount it gives, to the set's 单价小数位; a red bill keeps it as typed, above zero.
INSERT INTO tblBillInfoEntry (ftypeid, fCol, fcaption, fFieldName, fType, fFieldType, fColId,
                              fIsRed, fIsSum, fCanNull, fNumberDec, fIsLock, fWidth, fIsMultiRows,
                              fFormula, fSystemType, fSystemTypeId, fIsInsert, fIsVisible)
SELECT 4, 11, '销售单价', 'fSalePrice', 2, 0, 0, 0, 0, 1, coalesce((SELECT CAST(fvalue AS INTEGER) FROM tblSystemInfo WHERE ftypeid = 30), 2),
       0, 1200, 0, '', 1, 0, 1, 1
WHERE NOT EXISTS (SELECT 1 FROM tblBillInfoEntry WHERE ftypeid = 4 AND fCol = 11);

-- A 盘点单 typed as counted: the book quantity at the bill's date and warehouse beside the
-- counted one; the line keeps their difference. Shown only while all kinds are kept.
WITH c(fCol, fcaption, fFieldName, fIsLock) AS (VALUES (10, '账存数量', 'fBookQty', 1), (11, '实盘数量', 'fCountQty', 0))
INSERT INTO tblBillInfoEntry (ftypeid, fCol, fcaption, fFieldName, fType, fFieldType, fColId,
                              fIsRed, fIsSum, fCanNull, fNumberDec, fIsLock, fWidth, fIsMultiRows,
                              fFormula, fSystemType, fSystemTypeId, fIsInsert, fIsVisible)
SELECT 5, c.fCol, c.fcaption, c.fFieldName, 2, 0, 0, 0, 0, 1, 2, c.fIsLock, 1200, 0, '', 1, 0, 0, 1
FROM c
WHERE NOT EXISTS (SELECT 1 FROM tblBillInfoEntry AS e WHERE e.ftypeid = 5 AND e.fCol = c.fCol);
