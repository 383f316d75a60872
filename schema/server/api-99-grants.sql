-- Only the set's own roles call the functions: the owner, and the clerks' role it lets in.
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA api FROM PUBLIC;
