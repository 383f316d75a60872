-- Views other than the bill-kind views, which the layout generator builds from the layouts.
-- Views never filter on the session: callers add their own date and code conditions.

-- Goods lookup and goods class view.
CREATE VIEW vICItem AS
SELECT i.fitemid, i.fnumber, i.fname, i.fmodel, i.funit AS fUnit, i.funitid,
       i.fInPrice, i.fOutPrice, i.fMinQty, i.fMaxQty,
       i.fA, i.fB, i.fC, i.fD, i.fE, i.fF, i.fG, i.fH, i.fQty, i.fAmount,
       ifnull(t.fislock, 0) AS fislock,
       ifnull(p.fname, '') AS fParentIdName,
       ifnull(h.fname, '') AS fHName
FROM icitem AS i
LEFT JOIN tblItem AS t ON t.fitemid = i.fitemid
LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid
LEFT JOIN tblItem AS h ON h.fitemid = i.fH;

-- Class views: one column per dictionary field (linked ones by name), the parent category and
-- the lock flag, as the basic-data export and the list setup expect them.
CREATE VIEW vOrganization AS
SELECT x.fitemid, x.fnumber, x.fname, x.fAddress, x.fPhone, x.fLinker,
       ifnull(p.fname, '') AS fParentIdName, ifnull(t.fislock, 0) AS fislock
FROM tblOrganization AS x
LEFT JOIN tblItem AS t ON t.fitemid = x.fitemid
LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid;

CREATE VIEW vSupply AS
SELECT x.fitemid, x.fnumber, x.fname, x.fAddress, x.fPhone, x.fLinker,
       ifnull(p.fname, '') AS fParentIdName, ifnull(t.fislock, 0) AS fislock
FROM tblSupply AS x
LEFT JOIN tblItem AS t ON t.fitemid = x.fitemid
LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid;

CREATE VIEW vStock AS
SELECT x.fitemid, x.fnumber, x.fname,
       ifnull(p.fname, '') AS fParentIdName, ifnull(t.fislock, 0) AS fislock
FROM tblStock AS x
LEFT JOIN tblItem AS t ON t.fitemid = x.fitemid
LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid;

CREATE VIEW vDepartment AS
SELECT x.fitemid, x.fnumber, x.fname,
       ifnull(p.fname, '') AS fParentIdName, ifnull(t.fislock, 0) AS fislock
FROM tblDepartment AS x
LEFT JOIN tblItem AS t ON t.fitemid = x.fitemid
LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid;

CREATE VIEW vEmp AS
SELECT x.fitemid, x.fnumber, x.fname, x.fdeptid, ifnull(d.fname, '') AS fdeptidName,
       ifnull(p.fname, '') AS fParentIdName, ifnull(t.fislock, 0) AS fislock
FROM tblEmp AS x
LEFT JOIN tblDepartment AS d ON d.fitemid = x.fdeptid
LEFT JOIN tblItem AS t ON t.fitemid = x.fitemid
LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid;

CREATE VIEW vMeasureUnit AS
SELECT x.fitemid, x.fnumber, x.fname, x.fxs,
       ifnull(p.fname, '') AS fParentIdName, ifnull(t.fislock, 0) AS fislock
FROM tblMeasureUnit AS x
LEFT JOIN tblItem AS t ON t.fitemid = x.fitemid
LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid;

-- One row per line of a bill that is not cancelled, every kind and check state. Warehouse
-- texts are '' rather than NULL so that a LIKE filter on them keeps bills without one.
CREATE VIEW vGoodsInOutDetail AS
SELECT a.finterid, a.fdate, a.fbillno, a.ftrantype, a.fstatus,
       b.fentryid, b.forderid, b.fitemid,
       ifnull(i.fnumber, '') AS fitemidNumber,
       ifnull(i.fname, '') AS fitemidName,
       ifnull(i.fmodel, '') AS fmodel,
       b.fMemory AS fmemory,
       coalesce(u.fname, i.funit, '') AS funitname,
       b.fqty, b.fPrice AS fprice, b.famount, b.fbatchno,
       ifnull(s1.fnumber, '') AS fstockNumber,
       ifnull(s1.fname, '') AS fstockName1,
       ifnull(s2.fname, '') AS fstockName2
FROM icstockbill AS a
JOIN icstockbillentry AS b ON b.finterid = a.finterid
LEFT JOIN icitem AS i ON i.fitemid = b.fitemid
LEFT JOIN tblMeasureUnit AS u ON u.fitemid = b.funitid
LEFT JOIN tblStock AS s1 ON s1.fitemid = a.fstockid1
LEFT JOIN tblStock AS s2 ON s2.fitemid = a.fstockid2
WHERE a.fcancellation = 0;

-- Rows of the bill in/out summary; grouped like its drill-down into vGoodsInOutDetail, so a
-- summary row equals the total of its detail. Stock counts are receipts with their own sign.
CREATE VIEW vGBillSum1 AS
SELECT a.fdate,
       ifnull(i.fnumber, '') AS fItemNumber,
       ifnull(i.fname, '') AS fItemName,
       ifnull(i.fmodel, '') AS fModel,
       ifnull(i.funit, '') AS fUnit,
       iif(a.ftrantype IN (1, 2, 5, 6, 7), b.fqty, 0) AS fInQty,
       iif(a.ftrantype IN (1, 2, 5, 6, 7), b.famount, 0) AS fInAmount,
       iif(a.ftrantype IN (3, 4, 8), b.fqty, 0) AS fOutQty,
       iif(a.ftrantype IN (3, 4, 8), b.famount, 0) AS fOutAmount
FROM icstockbill AS a
JOIN icstockbillentry AS b ON b.finterid = a.finterid
LEFT JOIN icitem AS i ON i.fitemid = b.fitemid
WHERE a.fcancellation = 0 AND a.ftrantype BETWEEN 1 AND 8;

-- Stock-level comparison: current stock of every unlocked goods item against its limits.
CREATE VIEW vGNotice AS
SELECT i.fitemid, i.fnumber AS fItemNumber, i.fname AS fItemName, i.fmodel, i.funit AS fUnit,
       ifnull((SELECT sum(s.fqty) FROM tblTimeStock AS s WHERE s.fitemid = i.fitemid), 0) AS fQty,
       i.fMinQty, i.fMaxQty
FROM icitem AS i
LEFT JOIN tblItem AS t ON t.fitemid = i.fitemid
WHERE ifnull(t.fislock, 0) = 0;

-- The same per batch; an item without stock gives one row with batch '' and quantity 0.
CREATE VIEW vGNoticeBatchno AS
SELECT i.fitemid, i.fnumber AS fItemNumber, i.fname AS fItemName, i.fmodel, i.funit AS fUnit,
       ifnull(s.fbatchno, '') AS fBatchno,
       ifnull(sum(s.fqty), 0) AS fQty,
       i.fMinQty, i.fMaxQty
FROM icitem AS i
LEFT JOIN tblItem AS t ON t.fitemid = i.fitemid
LEFT JOIN tblTimeStock AS s ON s.fitemid = i.fitemid
WHERE ifnull(t.fislock, 0) = 0
GROUP BY i.fitemid, ifnull(s.fbatchno, '');
