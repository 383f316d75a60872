-- Permanent tables of an account set. Dates are ISO text; ids come from tblMaxNum.
-- Codes, names and keys that are looked up with "=" compare without regard to ASCII case.

-- Bills ----------------------------------------------------------------------------------

CREATE TABLE icstockbill (
    finterid        INTEGER PRIMARY KEY,
    fbillno         TEXT    NOT NULL,
    fBillNumber     TEXT,
    fdate           TEXT    NOT NULL,
    fyear           INTEGER,
    fperiod         INTEGER,
    ftrantype       INTEGER NOT NULL,
    fstatus         INTEGER NOT NULL DEFAULT 0,
    fcancellation   INTEGER NOT NULL DEFAULT 0,
    frob            INTEGER NOT NULL DEFAULT 0,
    fOperator       INTEGER,
    fchecker        INTEGER DEFAULT 0,
    fhookinterid    INTEGER DEFAULT 0,
    fIsAdjustAmount INTEGER DEFAULT 0,
    fcustomerid     INTEGER DEFAULT 0,
    fsupplyid       INTEGER DEFAULT 0,
    fdeptid         INTEGER DEFAULT 0,
    femperid        INTEGER DEFAULT 0,
    fstockid1       INTEGER DEFAULT 0,
    fstockid2       INTEGER DEFAULT 0,
    fnote           TEXT    DEFAULT ''
);
-- Bill numbers are one without regard to ASCII case, like codes; the numbers stay as typed.
CREATE INDEX ix_icstockbill_fbillno_nocase ON icstockbill (fbillno COLLATE NOCASE);
CREATE INDEX ix_icstockbill_fdate ON icstockbill (fdate);
CREATE INDEX ix_icstockbill_kind_date ON icstockbill (ftrantype, fdate);
CREATE INDEX ix_icstockbill_kind_id ON icstockbill (ftrantype, finterid);

-- Foreign keys are not enforced on our connections; the reference documents the link.
CREATE TABLE icstockbillentry (
    finterid   INTEGER NOT NULL REFERENCES icstockbill (finterid),
    fentryid   INTEGER NOT NULL,
    forderid   INTEGER NOT NULL,
    fitemid    INTEGER NOT NULL,
    fqty       REAL    DEFAULT 0,
    fPrice     REAL    DEFAULT 0,
    famount    REAL    DEFAULT 0,
    famountTax REAL,
    fSalePrice REAL,
    funitid    INTEGER,
    fbatchno   TEXT,
    fMemory    TEXT,
    PRIMARY KEY (finterid, fentryid)
);
CREATE INDEX ix_icstockbillentry_fitemid ON icstockbillentry (fitemid);

-- Only consulted before a user is deleted.
CREATE TABLE icorderbill  (finterid INTEGER PRIMARY KEY, foperator INTEGER, fchecker INTEGER);
CREATE TABLE icnoticebill (finterid INTEGER PRIMARY KEY, foperator INTEGER, fchecker INTEGER);
CREATE TABLE icsale       (finterid INTEGER PRIMARY KEY, foperator INTEGER, fchecker INTEGER);

-- Stock and balances -----------------------------------------------------------------------

CREATE TABLE tblTimeStock (
    fitemid  INTEGER NOT NULL,
    fqty     REAL    NOT NULL DEFAULT 0,
    famount  REAL    NOT NULL DEFAULT 0,
    fstockid INTEGER,
    fbatchno TEXT,
    funitid  INTEGER
);
-- Every writer keeps one row per item; widen this before stock is kept per warehouse or batch.
CREATE UNIQUE INDEX ux_tblTimeStock_fitemid ON tblTimeStock (fitemid);
-- Saves remove rows left at nothing; this finds them without reading the whole table.
CREATE INDEX ix_tblTimeStock_empty ON tblTimeStock (fitemid) WHERE fqty = 0 AND famount = 0;

-- The quantity of each item in each warehouse, kept while the set keeps all its bill kinds
-- (tblSystemInfo row 47); values stay company-wide in tblTimeStock.
CREATE TABLE tblWarehouseStock (
    fitemid  INTEGER NOT NULL,
    fstockid INTEGER NOT NULL,
    fqty     REAL    NOT NULL DEFAULT 0,
    PRIMARY KEY (fitemid, fstockid)
);

-- Initial rows keep fyear NULL so that the carry-forward, which deletes older years, spares them.
CREATE TABLE tblStockBal (
    fitemid    INTEGER NOT NULL,
    fqty       REAL    DEFAULT 0,
    fprice     REAL,
    famount    REAL    DEFAULT 0,
    fmemory    TEXT,
    ftypeid    INTEGER DEFAULT 0,
    fyear      INTEGER DEFAULT NULL,
    fperiod    INTEGER DEFAULT NULL,
    fstockid   INTEGER,
    funitid    INTEGER,
    famounttax REAL
);
CREATE INDEX ix_tblStockBal_fitemid ON tblStockBal (fitemid);
CREATE INDEX ix_tblStockBal_period ON tblStockBal (fyear, fperiod, ftypeid);

CREATE TABLE tblInInfo (
    noid    INTEGER PRIMARY KEY AUTOINCREMENT,
    fqty    REAL,
    famount REAL,
    fPrice  REAL,
    fuserid INTEGER NOT NULL
);
CREATE INDEX ix_tblInInfo_fuserid ON tblInInfo (fuserid);

CREATE TABLE tblOutInfo (
    noid     INTEGER PRIMARY KEY AUTOINCREMENT,
    fqty     REAL,
    famount  REAL DEFAULT 0,
    fRedqty  REAL DEFAULT 0,
    fredinfo TEXT,
    fuserid  INTEGER NOT NULL,
    finterid INTEGER,
    fentryid INTEGER,
    foldqty  REAL
);
CREATE INDEX ix_tblOutInfo_fuserid ON tblOutInfo (fuserid);

-- The set's mark, which work replacing or rewriting a server set (restore, compaction,
-- carry-forward) changes under its exclusive claim: each program keeps the mark it found when it
-- claimed the set, and each of its writes checks it. No row: mark 0. A file's claims are never
-- lost, and its mark stays 0.
CREATE TABLE tblSetMark (
    fmark BIGINT NOT NULL
);

-- The dates whose lines a first-in-first-out run that refused an item left unpriced: the item's
-- next run has to start on or before fbegindate.
CREATE TABLE tblFifoRestart (
    fitemid    INTEGER PRIMARY KEY,
    fbegindate TEXT    NOT NULL,
    fenddate   TEXT    NOT NULL
);

-- The first-in-first-out layers of each item's stock that a period close kept, under the
-- period they open, oldest first (flayer).
CREATE TABLE tblFifoLayer (
    fyear   INTEGER NOT NULL,
    fperiod INTEGER NOT NULL,
    fitemid INTEGER NOT NULL,
    flayer  INTEGER NOT NULL,
    fqty    REAL    NOT NULL,
    famount REAL    NOT NULL,
    PRIMARY KEY (fyear, fperiod, fitemid, flayer)
);

-- One key a connection made for a write of its own, stored in the write's transaction: where
-- the answer to its commit is lost, the program learns from it whether the write is in the set,
-- and which new bill a save stored (fbill). A connection drops its key once the next write of
-- its own commits. Kept in the key's own order, without row numbers: one tree, so a write
-- changes one page of it rather than a table's and its key's.
CREATE TABLE tblWriteKey (
    fkey  TEXT    NOT NULL PRIMARY KEY,
    fbill INTEGER
) WITHOUT ROWID;

-- Numbering and counters -------------------------------------------------------------------

CREATE TABLE tblMaxBillNo (
    fTypeId          INTEGER PRIMARY KEY,
    fDefaultBillName TEXT    NOT NULL,
    fNewBillName     TEXT    NOT NULL,
    fPreLetter       TEXT    NOT NULL DEFAULT '',
    fbillno          INTEGER NOT NULL DEFAULT 0,
    flength          INTEGER NOT NULL,
    fYLength         INTEGER
);

-- Two kinds may free the same running number, hence the pair key. A kind's numbers are
-- reused in the order of fposition, which stays empty (the number itself) until the
-- administrator reorders the list.
CREATE TABLE tblBillNoAdd (
    ftypeid     INTEGER NOT NULL,
    finterid    INTEGER NOT NULL,
    fbillnumber TEXT,
    fposition   INTEGER,
    PRIMARY KEY (ftypeid, finterid)
);

CREATE TABLE tblMaxNum (
    ftablename TEXT COLLATE NOCASE PRIMARY KEY,
    fmaxnum    INTEGER NOT NULL
);

-- Basic data -------------------------------------------------------------------------------

CREATE TABLE tblItemClass (
    fitemclassid INTEGER PRIMARY KEY,
    fitemname    TEXT NOT NULL,
    fitemtype    TEXT NOT NULL,
    fitemtable   TEXT,
    fviewname    TEXT
);

CREATE TABLE tblItem (
    fitemid      INTEGER PRIMARY KEY,
    fnumber      TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fname        TEXT COLLATE NOCASE NOT NULL,
    fitemclassid INTEGER NOT NULL,
    fparentid    INTEGER NOT NULL DEFAULT 0,
    fisdetail    INTEGER NOT NULL,
    fdepth       INTEGER NOT NULL DEFAULT 1,
    fislock      INTEGER DEFAULT 0,
    fNBNumber    TEXT
);
CREATE INDEX ix_tblItem_class_number ON tblItem (fitemclassid, fnumber);
CREATE INDEX ix_tblItem_fNBNumber ON tblItem (fNBNumber);
CREATE INDEX ix_tblItem_fparentid ON tblItem (fparentid);

CREATE TABLE icitem (
    fitemid   INTEGER PRIMARY KEY,
    fnumber   TEXT COLLATE NOCASE NOT NULL,
    fname     TEXT COLLATE NOCASE NOT NULL,
    fmodel    TEXT DEFAULT '',
    funit     TEXT DEFAULT '',
    funitid   INTEGER,
    fMinQty   REAL,
    fMaxQty   REAL,
    fInPrice  REAL DEFAULT 0,
    fOutPrice REAL DEFAULT 0,
    fA        TEXT,
    fB        TEXT,
    fC        TEXT,
    fD        REAL,
    fE        REAL,
    fF        TEXT,
    fG        TEXT,
    fH        INTEGER,
    fQty      REAL DEFAULT 0,
    fAmount   REAL DEFAULT 0,
    fbarcode  TEXT DEFAULT ''
);
CREATE INDEX ix_icitem_fnumber ON icitem (fnumber);
-- A scanned barcode names one goods item; goods without one leave it empty.
CREATE UNIQUE INDEX ix_icitem_fbarcode ON icitem (fbarcode) WHERE fbarcode <> '';
-- A new goods code is looked for among the barcodes without regard to case.
CREATE INDEX ix_icitem_fbarcode_nocase ON icitem (fbarcode COLLATE NOCASE) WHERE fbarcode <> '';

CREATE TABLE tblOrganization (
    fitemid  INTEGER PRIMARY KEY,
    fnumber  TEXT COLLATE NOCASE,
    fname    TEXT COLLATE NOCASE,
    fAddress TEXT DEFAULT '',
    fPhone   TEXT DEFAULT '',
    fLinker  TEXT DEFAULT ''
);

-- A customer's own selling price of a goods item; a 销售出库单 to the customer takes it first.
CREATE TABLE tblCustomerPrice (
    fcustomerid INTEGER NOT NULL,
    fitemid     INTEGER NOT NULL,
    fprice      REAL    NOT NULL DEFAULT 0,
    PRIMARY KEY (fcustomerid, fitemid)
);

CREATE TABLE tblSupply (
    fitemid  INTEGER PRIMARY KEY,
    fnumber  TEXT COLLATE NOCASE,
    fname    TEXT COLLATE NOCASE,
    fAddress TEXT DEFAULT '',
    fPhone   TEXT DEFAULT '',
    fLinker  TEXT DEFAULT ''
);

CREATE TABLE tblStock (
    fitemid INTEGER PRIMARY KEY,
    fnumber TEXT COLLATE NOCASE,
    fname   TEXT COLLATE NOCASE
);

CREATE TABLE tblDepartment (
    fitemid INTEGER PRIMARY KEY,
    fnumber TEXT COLLATE NOCASE,
    fname   TEXT COLLATE NOCASE
);

CREATE TABLE tblEmp (
    fitemid INTEGER PRIMARY KEY,
    fnumber TEXT COLLATE NOCASE,
    fname   TEXT COLLATE NOCASE,
    fdeptid INTEGER DEFAULT 0
);

-- fxs: how many of this unit make one unit of reference of its unit group.
CREATE TABLE tblMeasureUnit (
    fitemid INTEGER PRIMARY KEY,
    fnumber TEXT COLLATE NOCASE,
    fname   TEXT COLLATE NOCASE,
    fxs     REAL NOT NULL DEFAULT 1
);

CREATE TABLE tblSubType (
    fitemid      INTEGER PRIMARY KEY,
    fitemclassid INTEGER NOT NULL,
    fnumber      TEXT COLLATE NOCASE,
    fname        TEXT COLLATE NOCASE
);
CREATE INDEX ix_tblSubType_class_number ON tblSubType (fitemclassid, fnumber);

-- Users and rights -------------------------------------------------------------------------

CREATE TABLE tblUser (
    fuserid   INTEGER PRIMARY KEY,
    fusername TEXT COLLATE NOCASE NOT NULL UNIQUE,
    fpassword TEXT NOT NULL DEFAULT '',
    fusertype INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE tblSystemPrivillenge (
    fitemid   INTEGER PRIMARY KEY,
    fnumber   TEXT NOT NULL UNIQUE,
    fname     TEXT,
    fparentid INTEGER,
    fisdetail INTEGER NOT NULL
);

CREATE TABLE tblUserPrivillenge (
    fuserid        INTEGER NOT NULL,
    fPrivillengeid INTEGER NOT NULL,
    PRIMARY KEY (fuserid, fPrivillengeid)
);

-- Parameters -------------------------------------------------------------------------------

CREATE TABLE tblSystemInfo (
    ftypeid      INTEGER PRIMARY KEY,
    fname        TEXT,
    fvalue       TEXT,
    fdescription TEXT
);

-- A NULL here would break the parameter dialog's load.
CREATE TABLE tblStockInfo (
    fOrgName TEXT NOT NULL DEFAULT '',
    fAddress TEXT NOT NULL DEFAULT '',
    fPhone   TEXT NOT NULL DEFAULT '',
    fLinker  TEXT NOT NULL DEFAULT '',
    fPost    TEXT NOT NULL DEFAULT '',
    fEmail   TEXT NOT NULL DEFAULT ''
);

-- Layouts and list setup -------------------------------------------------------------------

CREATE TABLE tblBillInfo (
    ftypeid      INTEGER NOT NULL,
    findex       INTEGER NOT NULL,
    fcaption     TEXT    NOT NULL,
    ffieldname   TEXT COLLATE NOCASE,
    fCanNull     INTEGER DEFAULT 0,
    fFieldType   INTEGER DEFAULT 0,
    fitemclassid INTEGER DEFAULT 0,
    fleft        INTEGER,
    ftop         INTEGER,
    fwidth       INTEGER,
    ftabindex    INTEGER,
    fsystemtype  INTEGER DEFAULT 0,
    fisinsert    INTEGER DEFAULT 0,
    fisvisible   INTEGER DEFAULT 1,
    UNIQUE (ftypeid, findex)
);

-- Not unique on (ftypeid, fCol): two rows on one position merge in the grid.
CREATE TABLE tblBillInfoEntry (
    ftypeid       INTEGER NOT NULL,
    fCol          INTEGER NOT NULL,
    fcaption      TEXT,
    fFieldName    TEXT COLLATE NOCASE,
    fType         INTEGER,
    fFieldType    INTEGER DEFAULT 0,
    fColId        INTEGER DEFAULT 0,
    fIsRed        INTEGER DEFAULT 0,
    fIsSum        INTEGER DEFAULT 0,
    fCanNull      INTEGER DEFAULT 0,
    fNumberDec    INTEGER DEFAULT 0,
    fIsLock       INTEGER DEFAULT 0,
    fWidth        INTEGER,
    fIsMultiRows  INTEGER DEFAULT 0,
    fFormula      TEXT    DEFAULT '',
    fSystemType   INTEGER DEFAULT 0,
    fSystemTypeId INTEGER DEFAULT 0,
    fIsInsert     INTEGER DEFAULT 0,
    fIsVisible    INTEGER DEFAULT 1
);
CREATE INDEX ix_tblBillInfoEntry_kind_col ON tblBillInfoEntry (ftypeid, fCol);

-- Readers list the fields in insertion order (rowid).
CREATE TABLE tblViewDesc (
    ftypeid    INTEGER NOT NULL,
    fFieldName TEXT,
    fFieldDesc TEXT,
    fFieldType INTEGER DEFAULT 0
);
CREATE INDEX ix_tblViewDesc_ftypeid ON tblViewDesc (ftypeid);

CREATE TABLE tblFindInfo (
    fTypeId   INTEGER PRIMARY KEY,
    fView     TEXT,
    fBillName TEXT
);

CREATE TABLE tblFindInfoEntry (
    ftypeid     INTEGER,
    fEntryId    INTEGER,
    fFieldName  TEXT COLLATE NOCASE,
    fTitleName  TEXT,
    fAlign      INTEGER,
    fDataFormat TEXT,
    fIsShow     INTEGER,
    fIsSum      INTEGER,
    fIsMerge    INTEGER,
    fIsDefault  INTEGER,
    fWidth      INTEGER
);
CREATE INDEX ix_tblFindInfoEntry_kind_entry ON tblFindInfoEntry (ftypeid, fEntryId);

CREATE TABLE tblFindInfoEntry2 (
    ftypeid      INTEGER,
    fEntryId     INTEGER,
    fFieldName   TEXT,
    fTitlename   TEXT,
    fNumType     INTEGER,
    fItemclassid INTEGER,
    fNumberName  INTEGER,
    fIsDefault   INTEGER
);
CREATE INDEX ix_tblFindInfoEntry2_kind_entry ON tblFindInfoEntry2 (ftypeid, fEntryId);

CREATE TABLE tblTableInfo (
    fitemclassid INTEGER,
    finterid     INTEGER,
    fname        TEXT,
    fFieldName   TEXT,
    fFieldType   TEXT,
    fItemType    TEXT,
    fValueItemId INTEGER,
    fisNull      INTEGER,
    fisvisible   INTEGER,
    UNIQUE (fitemclassid, finterid)
);

-- Print templates --------------------------------------------------------------------------

CREATE TABLE tblBillPrint (
    ftypeid   INTEGER PRIMARY KEY,
    fFileName TEXT,
    fViewName TEXT,
    fcontent  BLOB
);

CREATE TABLE tblReportPrint (
    finterid    INTEGER PRIMARY KEY,
    fReportName TEXT,
    fFileName   TEXT,
    fcontent    BLOB
);

CREATE TABLE tblPrintInfo (
    ftypeid      INTEGER PRIMARY KEY,
    fleft        INTEGER,
    fright       INTEGER,
    ftop         INTEGER,
    fbottom      INTEGER,
    fOrientation INTEGER
);

-- User-defined reports ---------------------------------------------------------------------

CREATE TABLE tblSelfReport (
    noid          INTEGER PRIMARY KEY,
    freportname   TEXT NOT NULL,
    freporttype   TEXT,
    fsql          TEXT NOT NULL,
    fModuleName   BLOB
);

CREATE TABLE tblReportKey (
    noid         INTEGER PRIMARY KEY,
    fkey         TEXT COLLATE NOCASE NOT NULL UNIQUE,
    fkeyName     TEXT,
    ftypeid      INTEGER,
    fitemclassid INTEGER,
    fFieldType   INTEGER,
    fNumberName  INTEGER
);

-- Pick list and saved column widths --------------------------------------------------------

CREATE TABLE tblItemInput (
    fEntryId INTEGER PRIMARY KEY AUTOINCREMENT,
    fuserid  INTEGER NOT NULL,
    fitemid  INTEGER NOT NULL,
    fqty     REAL    DEFAULT 0,
    fstockid INTEGER DEFAULT 0,
    funitid  INTEGER DEFAULT 0
);
CREATE INDEX ix_tblItemInput_fuserid ON tblItemInput (fuserid);

CREATE TABLE t_GS_tableInfo (
    ftablename TEXT    NOT NULL,
    fwidth     INTEGER,
    fsequence  INTEGER NOT NULL,
    ftype      INTEGER NOT NULL,
    PRIMARY KEY (ftablename, ftype, fsequence)
);
