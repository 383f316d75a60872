CREATE TABLE tblSystemInfo (ftypeid INTEGER PRIMARY KEY, fname TEXT, fvalue TEXT, fdescription TEXT);
