-- The program's own functions, in a schema of their own. Each runs with the rights of the
-- set's owner, takes the operator from the session's log-in, checks the operator's right for
-- its work and writes only what that work writes. Installed, and installed anew, with the set's
-- tables: by 新建账套, 账套恢复, the copy 账套结转 keeps and the upgrade at the owner's log-in.
-- Every function that runs with the owner's rights fixes its search path, with the session's
-- temporary schema last: nothing a caller makes can stand in for a table or function it names.
-- The helpers they call run in that path, and with the caller's own rights where a caller calls
-- one itself; they fix none of their own, which would cost each call a change of path. The
-- small formulas are written in SQL bound to what they name when they are made.
-- A function a caller calls whose arguments are all required is STRICT: a NULL in any of them
-- runs nothing. Every other check is written so that a NULL fails it, never passes.
SET LOCAL client_min_messages = warning;
DROP SCHEMA IF EXISTS api CASCADE;
CREATE SCHEMA api;
-- What a set's api is: the upgrade installs it anew where this differs.
COMMENT ON SCHEMA api IS 'pelvan api 1';
