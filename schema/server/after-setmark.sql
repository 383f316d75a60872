-- The mark that work replacing or rewriting the set (restore, compaction, carry-forward) changes
-- under its exclusive claim: each program keeps the mark it found when it claimed the set, and
-- each of its writes checks it. No row: mark 0. Every role that works in the set reads it.
CREATE TABLE tblSetMark (fmark BIGINT NOT NULL);
GRANT SELECT ON tblSetMark TO PUBLIC;
