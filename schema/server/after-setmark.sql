-- Every role that works in the set reads its mark: each write checks it.
GRANT SELECT ON tblSetMark TO PUBLIC;
