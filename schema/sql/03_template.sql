-- Start rows of every account set: parameters, the administrator, counters, rights, numbering,
-- classes and their dictionary, layouts, list setup, template rows and units.
-- A new account set keeps all of this except parameter rows 1-5, 15 and 100.

-- Parameters -------------------------------------------------------------------------------

INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) VALUES
    (1,   '账套启用年份',               '2024',     '账套启用年份'),
    (2,   '账套启用期间',               '5',        '账套启用期间'),
    (3,   '期间数',                     '12',       '期间数'),
    (4,   '当前年份',                   '2024',     '当前年份'),
    (5,   '当前期间',                   '5',        '当前期间'),
    (7,   '单据编号可以修改',           '0',        '1:单据编号可以修改'),
    (8,   '小数点位数',                 '2',        '小数点位数'),
    (14,  '初始化完成',                 '1',        '初始化完成'),
    (15,  '账套名称',                   '演示账套', '账套名称'),
    (16,  '报表颜色1',                  '',         '报表颜色1'),
    (17,  '报表颜色2',                  '',         '报表颜色2'),
    (18,  '数据版本',                   '5.0',      '数据版本'),
    (19,  '是否自动填加断号',           '0',        '是否自动填加断号'),
    (20,  '启动时是否显示库存预警信息', '1',        '启动时是否显示库存预警信息'),
    (21,  '版本代码',                   'QV50-STD', '版本代码'),
    (30,  '单价小数位',                 '2',        '单价小数位'),
    (31,  '采购入库单取采购价',         '0',        '采购入库单取采购价'),
    (34,  '出库单取入库价',             '0',        '出库单取入库价'),
    -- Stored inverted against its name: 1 keeps stock from going below zero.
    (42,  '允许负库存',                 '1',        '允许负库存'),
    (43,  '物料名称',                   '货品',     '物料名称'),
    -- Makes the next log-in move the demonstration bills into the current month.
    (100, '演示数据',                   '1',        '演示数据');

INSERT INTO tblStockInfo (fOrgName) VALUES ('');

-- Administrator and rights -----------------------------------------------------------------

INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (1, '管理员', '', 1);

INSERT INTO tblSystemPrivillenge (fitemid, fnumber, fname, fparentid, fisdetail) VALUES
    (1,  'A',   '入库单',                       0, 0),
    (2,  'B',   '出库单',                       0, 0),
    (3,  'C',   '盘点单',                       0, 0),
    (4,  'R',   '报表',                         0, 0),
    (5,  'W',   '系统设置',                     0, 0),
    (6,  'Y',   '基础资料',                     0, 0),
    (11, 'A01', '入库单新增、修改、删除、作废', 1, 1),
    (12, 'A02', '入库单审核',                   1, 1),
    (13, 'A03', '入库单打印',                   1, 1),
    (14, 'A20', '入库单查询',                   1, 1),
    (21, 'B01', '出库单新增、修改、删除、作废', 2, 1),
    (22, 'B02', '出库单审核',                   2, 1),
    (23, 'B03', '出库单打印',                   2, 1),
    (24, 'B20', '出库单查询',                   2, 1),
    (31, 'C01', '盘点单新增、修改、删除、作废', 3, 1),
    (32, 'C02', '盘点单审核',                   3, 1),
    (33, 'C03', '盘点单打印',                   3, 1),
    (34, 'C20', '盘点单查询',                   3, 1),
    (41, 'R01', '存货报表',                     4, 1),
    (42, 'R02', '即时库存',                     4, 1),
    (43, 'R03', '自定义报表',                   4, 1),
    (44, 'R04', '收发存日报表、时间段报表',     4, 1),
    (45, 'R17', '客户产品销售汇总表',           4, 1),
    (46, 'R19', '产品销售汇总表',               4, 1),
    (51, 'W01', '账套参数、单据编号及断号设置', 5, 1),
    (52, 'W02', '单据打印格式设计',             5, 1),
    (53, 'W03', '初始数据录入',                 5, 1),
    (54, 'W04', '期末结账',                     5, 1),
    (55, 'W05', '期末反结账',                   5, 1),
    (56, 'W06', '本月未审核的单据',             5, 1),
    (57, 'W11', '账套恢复',                     5, 1),
    (58, 'k20', '初始数据查询',                 5, 1),
    (61, 'Y20', '基础资料',                     6, 1);

-- Bill numbering ---------------------------------------------------------------------------

WITH kinds(k, name, prefix) AS (
    VALUES (0, '初始数据', 'CS'), (1, '采购入库单', 'RK'), (2, '完工入库单', 'WG'),
           (3, '生产领料单', 'LL'), (4, '销售出库单', 'XS'), (5, '盘点单', 'PD'),
           (6, '盘盈单', 'PY'), (7, '其它入库单', 'QR'), (8, '其它出库单', 'QC'),
           (9, '仓库调拨单', 'DB'))
INSERT INTO tblMaxBillNo (fTypeId, fDefaultBillName, fNewBillName, fPreLetter, fbillno, flength, fYLength)
SELECT k, name, name, prefix || '年月日序号', 0, 4, 2 FROM kinds;

-- Item classes and their field dictionary --------------------------------------------------

INSERT INTO tblItemClass (fitemclassid, fitemname, fitemtype, fitemtable, fviewname) VALUES
    (1,   '客户',     '0', 'tblOrganization', 'vOrganization'),
    (2,   '供应商',   '0', 'tblSupply',       'vSupply'),
    (3,   '货品',     '0', 'icitem',          'vICItem'),
    (4,   '仓库',     '0', 'tblStock',        'vStock'),
    (5,   '部门',     '0', 'tblDepartment',   'vDepartment'),
    (7,   '计量单位', '0', 'tblMeasureUnit',  'vMeasureUnit'),
    (9,   '职员',     '0', 'tblEmp',          'vEmp'),
    (100, '其它',     '1', NULL,              NULL);

-- Every class starts with its code and name; the other fields follow per class.
WITH f(finterid, fname, fFieldName) AS (VALUES (1, '代码', 'fnumber'), (2, '名称', 'fname'))
INSERT INTO tblTableInfo (fitemclassid, finterid, fname, fFieldName, fFieldType, fItemType,
                          fValueItemId, fisNull, fisvisible)
SELECT c.fitemclassid, f.finterid, f.fname, f.fFieldName, '10', '', 0, 0, 1
FROM tblItemClass AS c CROSS JOIN f
WHERE c.fitemtype = '0';

INSERT INTO tblTableInfo (fitemclassid, finterid, fname, fFieldName, fFieldType, fItemType,
                          fValueItemId, fisNull, fisvisible) VALUES
    (3, 3, '规格型号', 'fmodel',    '10', '',  0, 1, 1),
    (3, 4, '计量单位', 'funit',     '10', '',  0, 1, 1),
    (3, 5, '最低库存', 'fMinQty',   '13', '',  0, 1, 1),
    (3, 6, '最高库存', 'fMaxQty',   '13', '',  0, 1, 1),
    (3, 7, '采购单价', 'fInPrice',  '13', '',  0, 1, 1),
    (3, 8, '销售单价', 'fOutPrice', '13', '',  0, 1, 1),
    (1, 3, '地址',     'fAddress',  '10', '',  0, 1, 1),
    (1, 4, '电话',     'fPhone',    '10', '',  0, 1, 1),
    (1, 5, '联系人',   'fLinker',   '10', '',  0, 1, 1),
    (2, 3, '地址',     'fAddress',  '10', '',  0, 1, 1),
    (2, 4, '电话',     'fPhone',    '10', '',  0, 1, 1),
    (2, 5, '联系人',   'fLinker',   '10', '',  0, 1, 1),
    (9, 3, '部门',     'fdeptid',   '10', '0', 5, 1, 1),
    (7, 3, '换算率',   'fxs',       '13', '',  0, 1, 1);

-- Units: kept by a new account set. fxs counts the unit within its group.
INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, fNBNumber) VALUES
    (1, '01',   '计数单位', 7, 0, 0, 1, 0, '.1.'),
    (2, '0101', '个',       7, 1, 1, 2, 0, '.1.2.'),
    (3, '0102', '件',       7, 1, 1, 2, 0, '.1.3.'),
    (4, '02',   '包装单位', 7, 0, 0, 1, 0, '.4.'),
    (5, '0201', '箱',       7, 4, 1, 2, 0, '.4.5.'),
    (6, '03',   '重量单位', 7, 0, 0, 1, 0, '.6.'),
    (7, '0301', '千克',     7, 6, 1, 2, 0, '.6.7.'),
    (8, '0302', '克',       7, 6, 1, 2, 0, '.6.8.');

INSERT INTO tblMeasureUnit (fitemid, fnumber, fname, fxs)
SELECT fitemid, fnumber, fname, iif(fname = '克', 1000, 1)
FROM tblItem
WHERE fitemclassid = 7 AND fisdetail = 1;

INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES
    ('ICStockBill', 0),
    ('tblUser', 1),
    ('tblItem', (SELECT max(fitemid) FROM tblItem)),
    ('tblSubType', 0);

-- Bill layouts -----------------------------------------------------------------------------

-- Head fields sit in four places of the bill head, clear of the number box and the date.
WITH head(kind, findex, fcaption, ffieldname, class, fCanNull, place) AS (VALUES
    (0, 1, '仓库：',     'fstockid1',   4, 1, 'S1'),
    (0, 2, '备注：',     'fnote',       0, 1, 'S4'),
    (1, 1, '供应商：',   'fsupplyid',   2, 0, 'S1'),
    (1, 2, '仓库：',     'fstockid1',   4, 1, 'S3'),
    (1, 3, '备注：',     'fnote',       0, 1, 'S4'),
    (2, 1, '生产部门：', 'fdeptid',     5, 1, 'S1'),
    (2, 2, '仓库：',     'fstockid1',   4, 1, 'S3'),
    (2, 3, '备注：',     'fnote',       0, 1, 'S4'),
    (3, 1, '领料部门：', 'fdeptid',     5, 0, 'S1'),
    (3, 2, '领料人：',   'femperid',    9, 1, 'S2'),
    (3, 3, '仓库：',     'fstockid1',   4, 1, 'S3'),
    (3, 4, '备注：',     'fnote',       0, 1, 'S4'),
    (4, 1, '客户：',     'fcustomerid', 1, 0, 'S1'),
    (4, 2, '仓库：',     'fstockid1',   4, 1, 'S3'),
    (4, 3, '备注：',     'fnote',       0, 1, 'S4'),
    (5, 1, '仓库：',     'fstockid1',   4, 0, 'S1'),
    (5, 2, '盘点人：',   'femperid',    9, 1, 'S2'),
    (5, 3, '备注：',     'fnote',       0, 1, 'S4'),
    (6, 1, '仓库：',     'fstockid1',   4, 1, 'S1'),
    (6, 2, '备注：',     'fnote',       0, 1, 'S4'),
    (7, 1, '仓库：',     'fstockid1',   4, 1, 'S1'),
    (7, 2, '备注：',     'fnote',       0, 1, 'S4'),
    (8, 1, '仓库：',     'fstockid1',   4, 1, 'S1'),
    (8, 2, '备注：',     'fnote',       0, 1, 'S4'),
    (9, 1, '调出仓库：', 'fstockid1',   4, 0, 'S3'),
    (9, 2, '调入仓库：', 'fstockid2',   4, 0, 'T4'),
    (9, 3, '备注：',     'fnote',       0, 1, 'T5')),
-- A transfer's two warehouses stand side by side below the date, so that Enter goes from one
-- to the other.
place(code, fleft, ftop, fwidth) AS (VALUES
    ('S1', 200, 1260, 2400), ('S2', 7600, 1260, 2400),
    ('S3', 200, 1680, 2400), ('S4', 4200, 1680, 4200),
    ('T4', 4200, 1680, 2400), ('T5', 7600, 1680, 2400))
INSERT INTO tblBillInfo (ftypeid, findex, fcaption, ffieldname, fCanNull, fFieldType, fitemclassid,
                         fleft, ftop, fwidth, ftabindex, fsystemtype, fisinsert, fisvisible)
SELECT h.kind, h.findex, h.fcaption, h.ffieldname, h.fCanNull, iif(h.class <> 0, 1, 0), h.class,
       p.fleft, p.ftop, p.fwidth, h.findex - 1, 1, 0, 1
FROM head AS h JOIN place AS p ON p.code = h.place
ORDER BY h.kind, h.findex;

-- Every kind gets the same grid; only captions differ below.
WITH kind(k) AS (VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)),
col(fCol, fcaption, fFieldName, fType, fColId, role, fIsInsert, fIsLock, fIsSum, fIsRed,
    fNumberDec, fWidth, fFormula) AS (VALUES
    (1, '货品代码', 'fitemid',     3, 3, 1,  1, 0, 0, 0, 0, 1500, ''),
    (2, '货品名称', 'fItemIdName', 3, 0, 2,  0, 1, 0, 0, 0, 2200, ''),
    (3, '规格型号', 'fModel',      3, 0, 3,  0, 1, 0, 0, 0, 1500, ''),
    (4, '计量单位', 'fUnit',       3, 0, 4,  0, 1, 0, 0, 0, 1000, ''),
    (5, '批次',     'fbatchno',    3, 0, 12, 1, 0, 0, 0, 0, 1200, ''),
    (6, '数量',     'fQty',        2, 0, 5,  1, 0, 1, 1, 2, 1200, ''),
    (7, '单价',     'fPrice',      2, 0, 6,  1, 0, 0, 0, 2, 1200, ''),
    (8, '金额',     'fAmount',     2, 0, 9,  1, 0, 1, 1, 2, 1400, 'F#*G#'),
    (9, '备注',     'fMemory',     3, 0, 0,  1, 0, 0, 0, 0, 2000, ''))
INSERT INTO tblBillInfoEntry (ftypeid, fCol, fcaption, fFieldName, fType, fFieldType, fColId,
                              fIsRed, fIsSum, fCanNull, fNumberDec, fIsLock, fWidth, fIsMultiRows,
                              fFormula, fSystemType, fSystemTypeId, fIsInsert, fIsVisible)
SELECT kind.k, c.fCol, c.fcaption, c.fFieldName, c.fType, iif(c.fColId <> 0, 1, 0), c.fColId,
       c.fIsRed, c.fIsSum, iif(c.fCol = 1, 0, 1), c.fNumberDec, c.fIsLock, c.fWidth, 0,
       c.fFormula, 1, c.role, c.fIsInsert, 1
FROM kind CROSS JOIN col AS c
ORDER BY kind.k, c.fCol;

UPDATE tblBillInfoEntry SET fcaption = '单位成本' WHERE ftypeid IN (3, 5) AND fCol = 7;
UPDATE tblBillInfoEntry SET fcaption = '盈亏数量' WHERE ftypeid = 5 AND fCol = 6;
UPDATE tblBillInfoEntry SET fcaption = '盈亏金额' WHERE ftypeid = 5 AND fCol = 8;

INSERT INTO tblBillInfoEntry (ftypeid, fCol, fcaption, fFieldName, fType, fFieldType, fColId,
                              fIsRed, fIsSum, fCanNull, fNumberDec, fIsLock, fWidth, fIsMultiRows,
                              fFormula, fSystemType, fSystemTypeId, fIsInsert, fIsVisible)
VALUES (4, 10, '销售金额', 'famountTax', 2, 0, 0, 1, 1, 1, 2, 0, 1400, 0, '', 1, 0, 1, 1);

-- Bill journals and list setup -------------------------------------------------------------

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES
    (1, 'vGIn',    '采购入库单'),
    (3, 'vGSCOut', '生产领料单'),
    (5, 'vPD',     '盘点单');

-- Journal columns: bill-level ones first (shown once per bill), then the line columns.
WITH kind(k) AS (VALUES (1), (3), (5)),
shared(pos, fFieldName, fTitleName, isNumber) AS (VALUES
    (1,  'fbillno',           '单据编号', 0),
    (2,  'fdate',             '单据日期', 0),
    (6,  'fStatusname',       '状态',     0),
    (7,  'fcancellationName', '作废情况', 0),
    (8,  'fOperatorName',     '制单人',   0),
    (9,  'fcheckerName',      '审核人',   0),
    (10, 'fitemidNumber',     '货品代码', 0),
    (11, 'fitemidName',       '货品名称', 0),
    (12, 'fModel',            '规格型号', 0),
    (13, 'fUnit',             '计量单位', 0),
    (14, 'fbatchno',          '批次',     0),
    (15, 'fQty',              '数量',     1),
    (16, 'fPrice',            '单价',     1),
    (17, 'fAmount',           '金额',     1),
    (18, 'fMemory',           '备注',     0)),
own(k, pos, fFieldName, fTitleName) AS (VALUES
    (1, 3, 'fsupplyidName', '供应商'),
    (1, 4, 'fstockid1Name', '仓库'),
    (1, 5, 'frobname',      '采购/退货'),
    (3, 3, 'fdeptidName',   '领料部门'),
    (3, 4, 'femperidName',  '领料人'),
    (3, 5, 'frobname',      '退库/出库'),
    (5, 3, 'fstockid1Name', '仓库'),
    (5, 4, 'femperidName',  '盘点人'),
    (5, 5, 'fnote',         '备注')),
entry AS (
    SELECT kind.k, s.pos, s.fFieldName, s.fTitleName, s.isNumber FROM kind CROSS JOIN shared AS s
    UNION ALL
    SELECT k, pos, fFieldName, fTitleName, 0 FROM own)
INSERT INTO tblFindInfoEntry (ftypeid, fEntryId, fFieldName, fTitleName, fAlign, fDataFormat,
                              fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth)
SELECT k, pos, fFieldName, fTitleName, iif(isNumber, 7, 1), iif(isNumber, '#,###.##', ''),
       1, iif(fFieldName IN ('fQty', 'fAmount'), 1, 0), iif(pos <= 9, 1, 0), 1, 0
FROM entry
ORDER BY k, pos;

-- Query fields: the kind's own fields follow the date, the shared line fields come last.
WITH kind(k) AS (VALUES (1), (3), (5)),
shared(pos, fFieldName, fTitlename, fNumType, class, byName) AS (VALUES
    (1,  'fbillno',       '单据编号', 2, 0, 0),
    (2,  'fdate',         '单据日期', 3, 0, 0),
    (10, 'fitemidNumber', '货品代码', 2, 3, 0),
    (11, 'fitemidName',   '货品名称', 2, 3, 1),
    (12, 'fModel',        '规格型号', 2, 0, 0),
    (13, 'fQty',          '数量',     1, 0, 0),
    (14, 'fPrice',        '单价',     1, 0, 0),
    (15, 'fAmount',       '金额',     1, 0, 0),
    (16, 'fMemory',       '备注',     2, 0, 0),
    (17, 'fOperatorName', '制单人',   2, 0, 0)),
own(k, pos, fFieldName, fTitlename, fNumType, class, byName) AS (VALUES
    (1, 3, 'fsupplyidNumber', '供应商代码',   2, 2, 0),
    (1, 4, 'fsupplyidName',   '供应商名称',   2, 2, 1),
    (3, 3, 'fdeptidNumber',   '领料部门代码', 2, 5, 0),
    (3, 4, 'fdeptidName',     '领料部门名称', 2, 5, 1),
    (3, 5, 'femperidName',    '领料人',       2, 9, 1),
    (5, 3, 'fstockid1Name',   '仓库',         2, 4, 1),
    (5, 4, 'femperidName',    '盘点人',       2, 9, 1),
    (3000, 1, 'fItemNumber',  '货品代码',     2, 3, 0),
    (3000, 2, 'fItemName',    '货品名称',     2, 3, 1),
    (3000, 3, 'fmodel',       '规格型号',     2, 0, 0),
    (3000, 4, 'fUnit',        '计量单位',     2, 0, 0),
    (3000, 5, 'fqty1',        '数量',         1, 0, 0),
    (3000, 6, 'fAmount1',     '金额',         1, 0, 0),
    (3000, 7, 'fMinQty',      '最低库存',     1, 0, 0),
    (3000, 8, 'fMaxQty',      '最高库存',     1, 0, 0)),
field AS (
    SELECT kind.k, s.* FROM kind CROSS JOIN shared AS s
    UNION ALL
    SELECT * FROM own)
INSERT INTO tblFindInfoEntry2 (ftypeid, fEntryId, fFieldName, fTitlename, fNumType, fItemclassid,
                               fNumberName, fIsDefault)
SELECT k, row_number() OVER (PARTITION BY k ORDER BY pos), fFieldName, fTitlename, fNumType, class,
       byName, 1
FROM field
ORDER BY k, pos;

-- Pickable fields of the current-stock query and of the class views; the bill kinds' rows
-- come from the layout generator.
INSERT INTO tblViewDesc (ftypeid, fFieldName, fFieldDesc, fFieldType)
SELECT ftypeid, fFieldName, fTitlename, 0 FROM tblFindInfoEntry2 WHERE ftypeid = 3000 ORDER BY fEntryId;

INSERT INTO tblViewDesc (ftypeid, fFieldName, fFieldDesc, fFieldType)
SELECT 6000 + fitemclassid, iif(fItemType IN ('0', '1'), fFieldName || 'Name', fFieldName), fname, 0
FROM tblTableInfo
ORDER BY fitemclassid, finterid;

INSERT INTO tblViewDesc (ftypeid, fFieldName, fFieldDesc, fFieldType)
SELECT 6000 + fitemclassid, 'fParentIdName', '所属分类', 0
FROM tblItemClass WHERE fitemtype = '0' ORDER BY fitemclassid;

-- Print template rows; the build loads their contents -------------------------------------

INSERT INTO tblBillPrint (ftypeid, fFileName, fViewName) VALUES
    (0,    '初始数据.grf',   'vInitData'),
    (1,    '采购入库单.grf', 'vGIn'),
    (3,    '生产领料单.grf', 'vGSCOut'),
    (5,    '盘点单.grf',     'vPD'),
    (6,    '盘盈单.grf',     'vGMore'),
    (1000, '库存台账.grf',   '');

WITH report(id, name) AS (VALUES
    (60,  '即时库存'),
    (62,  '收发单据汇总表'),
    (63,  '收发存明细表'),
    (64,  '存量比较表'),
    (65,  '存量比较表(按批次)'),
    (66,  '收发存日报表'),
    (67,  '收发存日报表(按仓库)'),
    (68,  '收发存汇总表'),
    (70,  '收发存时间段报表'),
    (71,  '收发存时间段报表(按仓库)'),
    (74,  '库存台账'),
    (100, '供应商采购汇总表'),
    (102, '入库汇总表(按供应商)'),
    (104, '出库汇总表'),
    (106, '客户产品销售汇总表'),
    (108, '产品销售汇总表(按客户)'),
    (110, '入库汇总表'),
    (111, '产品销售汇总表'))
INSERT INTO tblReportPrint (finterid, fReportName, fFileName)
SELECT id, name, name || '.grf' FROM report;

-- Example keys for user-defined reports: typed dates.
INSERT INTO tblReportKey (noid, fkey, fkeyName, ftypeid, fitemclassid, fFieldType, fNumberName) VALUES
    (1, '@开始日期', '开始日期', 0, 0, 6, 0),
    (2, '@结束日期', '结束日期', 0, 0, 6, 0);
