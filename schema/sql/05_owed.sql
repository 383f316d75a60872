-- Money owed by customers (应收) and to suppliers (应付), kept while the set keeps all its kinds.
-- A new set has the tables empty; a set made before them gains them, and the start rows it
-- lacks, when the option is turned on, so every statement here leaves what a set has alone.
-- What is owed is worked out from the checked bills (销售出库单 to a customer by its 销售金额,
-- 采购入库单 from a supplier by its amount) and the checked payments below.

-- 收款单 (kind 10) and 付款单 (kind 11): money received from a customer or paid to a supplier.
CREATE TABLE IF NOT EXISTS tblPayment (
    finterid    INTEGER PRIMARY KEY,
    ftrantype   INTEGER NOT NULL,
    fbillno     TEXT    NOT NULL,
    fdate       TEXT    NOT NULL,
    fyear       INTEGER,
    fperiod     INTEGER,
    fpartnerid  INTEGER NOT NULL,
    famount     REAL    NOT NULL DEFAULT 0,
    faccountid  INTEGER NOT NULL DEFAULT 0,
    fnote       TEXT    DEFAULT '',
    fstatus     INTEGER NOT NULL DEFAULT 0,
    fchecker    INTEGER DEFAULT 0,
    fOperator   INTEGER
);
CREATE INDEX IF NOT EXISTS ix_tblpayment_partner ON tblPayment (ftrantype, fpartnerid, fdate);
CREATE INDEX IF NOT EXISTS ix_tblpayment_fbillno_nocase ON tblPayment (fbillno COLLATE NOCASE);

-- 核销: what of a payment is set against one bill (icstockbill.finterid), or against the
-- party's opening balance (fbillid 0). The rest of the payment stays on account.
CREATE TABLE IF NOT EXISTS tblPaymentEntry (
    finterid INTEGER NOT NULL,
    fentryid INTEGER NOT NULL,
    fbillid  INTEGER NOT NULL,
    famount  REAL    NOT NULL,
    PRIMARY KEY (finterid, fentryid)
);
CREATE INDEX IF NOT EXISTS ix_tblpaymententry_bill ON tblPaymentEntry (fbillid);

-- Balances of a party (fitemclassid 1 customer, 2 supplier): the opening balance entered once
-- (ftypeid 0, no year), and per closed month its closing row (2) and the next month's opening
-- row (1), as tblStockBal keeps the stock's. An opening balance stands for the day before the
-- set's first period, or for the day `fdate` names (a carry-forward's).
CREATE TABLE IF NOT EXISTS tblOwedBal (
    fitemclassid INTEGER NOT NULL,
    fpartnerid   INTEGER NOT NULL,
    ftypeid      INTEGER NOT NULL DEFAULT 0,
    fyear        INTEGER,
    fperiod      INTEGER,
    famount      REAL    NOT NULL DEFAULT 0,
    fnote        TEXT    DEFAULT '',
    fdate        TEXT
);
CREATE INDEX IF NOT EXISTS ix_tblowedbal_partner ON tblOwedBal (fitemclassid, fpartnerid);

-- 信用额度: what a customer may owe at most.
CREATE TABLE IF NOT EXISTS tblCreditLimit (
    fcustomerid INTEGER PRIMARY KEY,
    flimit      REAL NOT NULL DEFAULT 0
);

-- How money was paid or received.
CREATE TABLE IF NOT EXISTS tblPayAccount (
    fitemid INTEGER PRIMARY KEY,
    fnumber TEXT COLLATE NOCASE,
    fname   TEXT COLLATE NOCASE
);
WITH a(id, num, name) AS (VALUES (1, '01', '现金'), (2, '02', '银行'), (3, '03', '微信'), (4, '04', '支付宝'))
INSERT INTO tblPayAccount (fitemid, fnumber, fname)
SELECT a.id, a.num, a.name FROM a
WHERE NOT EXISTS (SELECT 1 FROM tblPayAccount)
ORDER BY a.id;

-- Numbering of the two kinds.
WITH k(id, name, prefix) AS (VALUES (10, '收款单', 'SK'), (11, '付款单', 'FK'))
INSERT INTO tblMaxBillNo (fTypeId, fDefaultBillName, fNewBillName, fPreLetter, fbillno, flength, fYLength)
SELECT k.id, k.name, k.name, k.prefix || '年月日序号', 0, 4, 2 FROM k
WHERE NOT EXISTS (SELECT 1 FROM tblMaxBillNo AS m WHERE m.fTypeId = k.id)
ORDER BY k.id;

-- 信用额度控制: '0' warns of a sale past a customer's limit, '1' refuses it.
INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription)
SELECT 60, '信用额度控制', '0', '信用额度控制:0 提示,1 禁止'
WHERE NOT EXISTS (SELECT 1 FROM tblSystemInfo WHERE ftypeid = 60);

-- Rights: the payments' groups with new, check, print and query, and the two reports.
WITH kind(parent, letter, name) AS (VALUES (16, 'J', '收款单'), (17, 'K', '付款单')),
act(n, code, what) AS (VALUES
    (0, '', ''), (1, '01', '新增、修改、删除'), (2, '02', '审核'), (3, '03', '打印'), (4, '20', '查询')),
right_row(fitemid, fnumber, fname, fparentid, fisdetail) AS (
    SELECT CASE WHEN act.n = 0 THEN kind.parent ELSE 100 + 10 * kind.parent + act.n END, kind.letter || act.code,
           kind.name || act.what, CASE WHEN act.n = 0 THEN 0 ELSE kind.parent END, CASE WHEN act.n = 0 THEN 0 ELSE 1 END
    FROM kind CROSS JOIN act
    UNION ALL SELECT 47, 'R30', '应收报表（客户对账单、应收汇总、账龄分析）', 4, 1
    UNION ALL SELECT 48, 'R31', '应付报表（供应商对账单、应付汇总、账龄分析）', 4, 1)
INSERT INTO tblSystemPrivillenge (fitemid, fnumber, fname, fparentid, fisdetail)
SELECT fitemid, fnumber, fname, fparentid, fisdetail FROM right_row AS r
WHERE NOT EXISTS (SELECT 1 FROM tblSystemPrivillenge AS p WHERE p.fitemid = r.fitemid)
ORDER BY fitemid;
