-- Demonstration company: goods, partners, warehouses, staff and one month of bills of the
-- kinds the program issues (1 inbound, 3 outbound, 5 stock count). Numbers, counters and
-- current stock are derived from the rows below, so they agree with them by construction.

-- Basic data -------------------------------------------------------------------------------

INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, fNBNumber) VALUES
    (9,  '01', '电子元件', 3, 0, 0, 1, 0, '.9.'),
    (10, '02', '五金配件', 3, 0, 0, 1, 0, '.10.'),
    (11, '03', '包装材料', 3, 0, 0, 1, 0, '.11.'),
    (12, '04', '线材',     3, 0, 0, 1, 0, '.12.');

CREATE TEMP TABLE demo_goods (
    fitemid INTEGER PRIMARY KEY, fparentid INTEGER, fnumber TEXT, fname TEXT, fmodel TEXT,
    funitid INTEGER, fMinQty REAL, fMaxQty REAL, fInPrice REAL, fOutPrice REAL);

-- Units: 2 个, 3 件, 5 箱, 7 千克.
INSERT INTO demo_goods VALUES
    (13, 9,  '0101', '贴片电阻',   '1KΩ 0805',         2, 500,  5000,  0.02,   0.05),
    (14, 9,  '0102', '贴片电容',   '10uF 0805',        2, 500,  5000,  0.05,   0.10),
    (15, 9,  '0103', '发光二极管', '红色 3mm',         2, 200,  3000,  0.10,   0.20),
    (16, 9,  '0104', '三极管',     'S8050 TO-92',      2, 200,  2000,  0.08,   0.15),
    (17, 9,  '0105', '单片机',     'STC89C52 DIP-40',  2, 50,   500,   4.50,   6.80),
    (18, 9,  '0106', '稳压芯片',   'AMS1117-3.3',      2, 100,  1000,  0.60,   1.00),
    (19, 9,  '0107', '晶振',       '12MHz HC-49S',     2, 100,  1000,  0.35,   0.60),
    (20, 9,  '0108', '电路板',     'PCB-A01 100x80mm', 3, 20,   300,   12.00,  18.00),
    (21, 10, '0201', '螺丝',       'M3x8 十字盘头',    2, 1000, 10000, 0.03,   0.06),
    (22, 10, '0202', '螺母',       'M3',               2, 1000, 10000, 0.02,   0.04),
    (23, 10, '0203', '铜柱',       'M3x10',            2, 500,  5000,  0.15,   0.25),
    (24, 10, '0204', '铝合金外壳', '120x80x30mm',      3, 20,   200,   18.50,  28.00),
    (25, 10, '0205', '散热片',     '20x20x10mm',       3, 50,   500,   1.20,   2.00),
    (26, 10, '0206', '弹簧垫圈',   'M3',               2, NULL, NULL,  0.01,   0.02),
    (27, 10, '0207', '尼龙扎带',   '3x100mm',          2, NULL, NULL,  0.02,   0.04),
    (28, 11, '0301', '纸箱',       '400x300x200 五层', 2, 50,   500,   3.80,   5.50),
    (29, 11, '0302', '珍珠棉垫',   'EPE 10mm',         3, 100,  1000,  0.90,   1.50),
    (30, 11, '0303', '防静电袋',   '150x200mm',        2, 200,  2000,  0.25,   0.40),
    (31, 11, '0304', '封箱胶带',   '48mm x 100m',      2, 20,   200,   4.50,   6.50),
    (32, 11, '0305', '标签纸',     '60x40mm 20卷',     5, 2,    20,    35.00,  48.00),
    (33, 11, '0306', '打包带',     'PP 15mm',          7, 10,   100,   9.00,   12.00),
    (34, 12, '0401', '电源线',     '国标 1.5m',        3, 50,   500,   6.50,   9.50),
    (35, 12, '0402', 'USB数据线',  'Type-C 1m',        3, 100,  800,   3.20,   5.00),
    (36, 12, '0403', '排线',       '20P 20cm',         3, 100,  1000,  0.80,   1.30),
    (37, 12, '0404', '杜邦线',     '母对母 20cm',      3, 200,  2000,  0.10,   0.18),
    (38, 12, '0405', '焊锡丝',     '0.8mm',            7, 2,    20,    85.00,  110.00),
    (39, 12, '0406', '热缩管',     '3mm 黑色',         3, 10,   100,   8.00,   12.00),
    (40, 12, '0407', '漆包线',     '1.0mm',            7, 5,    50,    72.00,  90.00),
    (41, 12, '0408', '网线',       '超五类 305m',      5, 2,    20,    260.00, 320.00),
    (42, 12, '0409', '音频线',     '3.5mm 1m',         3, NULL, NULL,  2.40,   3.80);

INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, fNBNumber)
SELECT g.fitemid, g.fnumber, g.fname, 3, g.fparentid, 1, p.fdepth + 1, 0, p.fNBNumber || g.fitemid || '.'
FROM demo_goods AS g JOIN tblItem AS p ON p.fitemid = g.fparentid;

INSERT INTO icitem (fitemid, fnumber, fname, fmodel, funit, funitid, fMinQty, fMaxQty, fInPrice, fOutPrice)
SELECT g.fitemid, g.fnumber, g.fname, g.fmodel, u.fname, g.funitid, g.fMinQty, g.fMaxQty, g.fInPrice, g.fOutPrice
FROM demo_goods AS g JOIN tblMeasureUnit AS u ON u.fitemid = g.funitid;

DROP TABLE demo_goods;

-- Suppliers (2), customers (1), warehouses (4), departments (5) and employees (9), all at the
-- top level of their class.
CREATE TEMP TABLE demo_partner (
    fitemid INTEGER PRIMARY KEY, fitemclassid INTEGER, fnumber TEXT, fname TEXT,
    fAddress TEXT, fPhone TEXT, fLinker TEXT, fdeptid INTEGER);

INSERT INTO demo_partner VALUES
    (43, 2, '01',  '深圳华强电子有限公司',     '深圳市福田区华强北路1002号', '0755-83216688', '黄海', NULL),
    (44, 2, '02',  '东莞恒通五金制品厂',       '东莞市长安镇振安路18号',     '0769-85331200', '周敏', NULL),
    (45, 2, '03',  '宁波甬兴包装材料有限公司', '宁波市鄞州区金谷北路66号',   '0574-88170523', '孙立', NULL),
    (46, 2, '04',  '苏州瑞达线缆有限公司',     '苏州市吴中区旺山路8号',      '0512-66052318', '吴刚', NULL),
    (47, 2, '05',  '上海联合贸易有限公司',     '上海市闵行区虹梅南路2588号', '021-64960371',  '郑洁', NULL),
    (48, 1, '01',  '北京智联科技有限公司',     '北京市海淀区中关村大街27号', '010-62571188',  '赵磊', NULL),
    (49, 1, '02',  '广州明德电子有限公司',     '广州市天河区天河路385号',    '020-38821650',  '钱芳', NULL),
    (50, 1, '03',  '杭州云创信息技术有限公司', '杭州市西湖区文三路90号',     '0571-88230417', '冯涛', NULL),
    (51, 1, '04',  '成都天府电器有限公司',     '成都市高新区天府大道1700号', '028-85139066',  '何静', NULL),
    (52, 4, '01',  '原料仓',                   NULL, NULL, NULL, NULL),
    (53, 4, '02',  '辅料仓',                   NULL, NULL, NULL, NULL),
    (54, 5, '01',  '生产部',                   NULL, NULL, NULL, NULL),
    (55, 5, '02',  '采购部',                   NULL, NULL, NULL, NULL),
    (56, 5, '03',  '仓储部',                   NULL, NULL, NULL, NULL),
    (57, 9, '001', '张伟',                     NULL, NULL, NULL, 54),
    (58, 9, '002', '李娜',                     NULL, NULL, NULL, 54),
    (59, 9, '003', '王强',                     NULL, NULL, NULL, 54),
    (60, 9, '004', '刘洋',                     NULL, NULL, NULL, 56),
    (61, 9, '005', '陈静',                     NULL, NULL, NULL, 56);

INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, fNBNumber)
SELECT fitemid, fnumber, fname, fitemclassid, 0, 1, 1, 0, '.' || fitemid || '.' FROM demo_partner;

INSERT INTO tblSupply (fitemid, fnumber, fname, fAddress, fPhone, fLinker)
SELECT fitemid, fnumber, fname, fAddress, fPhone, fLinker FROM demo_partner WHERE fitemclassid = 2;
INSERT INTO tblOrganization (fitemid, fnumber, fname, fAddress, fPhone, fLinker)
SELECT fitemid, fnumber, fname, fAddress, fPhone, fLinker FROM demo_partner WHERE fitemclassid = 1;
INSERT INTO tblStock (fitemid, fnumber, fname)
SELECT fitemid, fnumber, fname FROM demo_partner WHERE fitemclassid = 4;
INSERT INTO tblDepartment (fitemid, fnumber, fname)
SELECT fitemid, fnumber, fname FROM demo_partner WHERE fitemclassid = 5;
INSERT INTO tblEmp (fitemid, fnumber, fname, fdeptid)
SELECT fitemid, fnumber, fname, fdeptid FROM demo_partner WHERE fitemclassid = 9;

DROP TABLE demo_partner;

-- Bills ------------------------------------------------------------------------------------

-- Ids follow the dates, so each kind's running numbers do too. Days stay below 29 so that
-- the log-in's move into the current month finds every day in any month.
CREATE TEMP TABLE demo_bill (
    finterid INTEGER PRIMARY KEY, ftrantype INTEGER, fdate TEXT, frob INTEGER, fstatus INTEGER,
    fcancellation INTEGER, fsupplyid INTEGER, fdeptid INTEGER, femperid INTEGER,
    fstockid1 INTEGER, fnote TEXT);

INSERT INTO demo_bill VALUES
    (1,  1, '2024-05-02', 0, 1, 0, 43, 0,  0,  52, '五月首批元件'),
    (2,  1, '2024-05-03', 0, 1, 0, 44, 0,  0,  52, ''),
    (3,  3, '2024-05-06', 0, 1, 0, 0,  54, 57, 52, '控制板装配'),
    (4,  1, '2024-05-07', 0, 0, 0, 45, 0,  0,  53, ''),
    (5,  1, '2024-05-08', 0, 0, 0, 46, 0,  0,  52, ''),
    (6,  3, '2024-05-09', 0, 0, 0, 0,  54, 58, 52, '外壳组装'),
    (7,  1, '2024-05-10', 0, 0, 0, 43, 0,  0,  52, ''),
    (8,  1, '2024-05-13', 1, 0, 0, 43, 0,  0,  52, '来料不良退货'),
    (9,  3, '2024-05-14', 0, 0, 0, 0,  54, 57, 52, ''),
    (10, 3, '2024-05-15', 0, 0, 0, 0,  56, 60, 53, '成品包装'),
    (11, 3, '2024-05-16', 0, 0, 1, 0,  54, 58, 52, '重复开单，已作废'),
    (12, 1, '2024-05-17', 0, 0, 0, 47, 0,  0,  52, ''),
    (13, 3, '2024-05-18', 0, 0, 0, 0,  54, 59, 52, '线束加工'),
    (14, 5, '2024-05-20', 0, 0, 0, 0,  0,  61, 52, '原料仓月中盘点'),
    (15, 1, '2024-05-21', 0, 0, 0, 44, 0,  0,  52, ''),
    (16, 3, '2024-05-22', 0, 0, 0, 0,  54, 57, 52, ''),
    (17, 3, '2024-05-24', 0, 0, 0, 0,  56, 60, 53, ''),
    (18, 5, '2024-05-27', 0, 0, 0, 0,  0,  61, 53, '辅料仓盘点'),
    (19, 1, '2024-05-28', 0, 0, 0, 46, 0,  0,  52, ''),
    (20, 3, '2024-05-28', 0, 0, 0, 0,  54, 58, 52, '');

-- Quantities carry the bill's sign: negative on the red bill, signed gain or loss on a count.
-- Every price is the item's purchase price, which is also its average cost here.
CREATE TEMP TABLE demo_line (finterid INTEGER, fentryid INTEGER, fitemid INTEGER, fqty REAL, fbatchno TEXT, fMemory TEXT);

INSERT INTO demo_line VALUES
    (1,  1, 13, 6000, '240502', ''), (1, 2, 14, 6000, '240502', ''),
    (1,  3, 15, 2000, '240502', ''), (1, 4, 16, 1500, '240502', ''),
    (2,  1, 21, 5000, '', ''), (2, 2, 22, 5000, '', ''), (2, 3, 23, 1500, '', ''),
    (2,  4, 24, 80, '', ''), (2, 5, 25, 200, '', ''),
    (3,  1, 13, 1500, '240502', ''), (3, 2, 14, 800, '240502', ''),
    (3,  3, 15, 500, '240502', ''), (3, 4, 16, 400, '240502', ''),
    (4,  1, 28, 120, '', ''), (4, 2, 29, 400, '', ''), (4, 3, 30, 1000, '', ''),
    (4,  4, 31, 60, '', ''), (4, 5, 32, 6, '', ''), (4, 6, 33, 30, '', ''),
    (5,  1, 34, 150, '', ''), (5, 2, 35, 300, '', ''), (5, 3, 36, 500, '', ''),
    (5,  4, 37, 1500, '', ''), (5, 5, 38, 5, '', ''), (5, 6, 39, 20, '', ''),
    (5,  7, 40, 12, '', ''), (5, 8, 41, 4, '', ''),
    (6,  1, 21, 1800, '', ''), (6, 2, 22, 1800, '', ''), (6, 3, 23, 600, '', ''),
    (6,  4, 24, 30, '', ''), (6, 5, 25, 80, '', ''),
    (7,  1, 17, 300, '240510', ''), (7, 2, 18, 600, '240510', ''),
    (7,  3, 19, 400, '240510', ''), (7, 4, 20, 120, '240510', ''),
    (8,  1, 15, -200, '240502', '亮度不达标'), (8, 2, 16, -100, '240502', '引脚氧化'),
    (9,  1, 17, 150, '240510', ''), (9, 2, 18, 350, '240510', ''),
    (9,  3, 19, 200, '240510', ''), (9, 4, 20, 60, '240510', ''),
    (10, 1, 28, 70, '', ''), (10, 2, 29, 250, '', ''), (10, 3, 30, 600, '', ''), (10, 4, 31, 45, '', ''),
    (11, 1, 17, 100, '240510', ''), (11, 2, 24, 20, '', ''),
    (12, 1, 26, 3000, '', ''), (12, 2, 27, 2000, '', ''), (12, 3, 42, 60, '', ''),
    (13, 1, 34, 80, '', ''), (13, 2, 35, 120, '', ''), (13, 3, 36, 300, '', ''),
    (13, 4, 37, 900, '', ''), (13, 5, 38, 3, '', ''),
    (14, 1, 13, -20, '240502', '盘亏'), (14, 2, 21, 50, '', '盘盈'),
    (14, 3, 22, -30, '', '盘亏'), (14, 4, 38, 0.5, '', '盘盈'),
    (15, 1, 24, 60, '', ''), (15, 2, 25, 100, '', ''), (15, 3, 23, 500, '', ''),
    (16, 1, 24, 70, '', ''), (16, 2, 25, 150, '', ''), (16, 3, 39, 12, '', ''), (16, 4, 40, 8, '', ''),
    (17, 1, 32, 5, '', ''), (17, 2, 33, 22, '', ''), (17, 3, 28, 30, '', ''),
    (18, 1, 29, -10, '', '破损'), (18, 2, 30, 20, '', '盘盈'),
    (19, 1, 41, 30, '', ''), (19, 2, 40, 6, '', ''),
    (20, 1, 13, 1000, '240502', ''), (20, 2, 17, 100, '240510', '');

-- The number pattern of the kind applied to the bill's date and running number.
INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, fstatus,
                         fcancellation, frob, fOperator, fchecker, fsupplyid, fdeptid, femperid,
                         fstockid1, fnote)
SELECT n.finterid,
       replace(replace(replace(replace(m.fPreLetter,
           '月', substr(n.fdate, 6, 2)),
           '日', substr(n.fdate, 9, 2)),
           '年', substr(substr(n.fdate, 1, 4), 5 - ifnull(m.fYLength, 2))),
           '序号', substr('0000000000' || n.serial, length('0000000000' || n.serial) - m.flength + 1)),
       substr('0000000000' || n.serial, length('0000000000' || n.serial) - m.flength + 1),
       n.fdate, CAST(substr(n.fdate, 1, 4) AS INTEGER), CAST(substr(n.fdate, 6, 2) AS INTEGER),
       n.ftrantype, n.fstatus, n.fcancellation, n.frob, 1, iif(n.fstatus = 1, 1, 0),
       n.fsupplyid, n.fdeptid, n.femperid, n.fstockid1, n.fnote
FROM (SELECT b.*, row_number() OVER (PARTITION BY b.ftrantype ORDER BY b.finterid) AS serial
      FROM demo_bill AS b) AS n
JOIN tblMaxBillNo AS m ON m.fTypeId = n.ftrantype
ORDER BY n.finterid;

INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, fbatchno, fMemory)
SELECT l.finterid, l.fentryid, l.fentryid, l.fitemid, l.fqty, i.fInPrice, round(l.fqty * i.fInPrice, 2),
       l.fbatchno, l.fMemory
FROM demo_line AS l JOIN icitem AS i ON i.fitemid = l.fitemid
ORDER BY l.finterid, l.fentryid;

DROP TABLE demo_line;
DROP TABLE demo_bill;

-- Current stock as a rebuild makes it: inbound and counts add, outbound subtracts, cancelled
-- bills do not count, empty rows do not stay.
INSERT INTO tblTimeStock (fitemid, fqty, famount)
SELECT b.fitemid,
       round(sum(iif(a.ftrantype = 3, -b.fqty, b.fqty)), 2),
       round(sum(iif(a.ftrantype = 3, -b.famount, b.famount)), 2)
FROM icstockbill AS a JOIN icstockbillentry AS b ON b.finterid = a.finterid
WHERE a.fcancellation = 0 AND a.ftrantype IN (1, 3, 5)
GROUP BY b.fitemid;

DELETE FROM tblTimeStock WHERE fqty = 0 AND famount = 0;

-- Counters ---------------------------------------------------------------------------------

UPDATE tblMaxBillNo
SET fbillno = (SELECT ifnull(max(CAST(fBillNumber AS INTEGER)), 0)
               FROM icstockbill WHERE ftrantype = tblMaxBillNo.fTypeId);

UPDATE tblMaxNum SET fmaxnum = (SELECT ifnull(max(finterid), 0) FROM icstockbill) WHERE ftablename = 'ICStockBill';
UPDATE tblMaxNum SET fmaxnum = (SELECT max(fitemid) FROM tblItem) WHERE ftablename = 'tblItem';
