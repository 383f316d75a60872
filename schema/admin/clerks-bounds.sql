-- What the clerks' roles may keep on the server's disk, set once by the server's administrator
-- (a superuser) in each set's database, or in template1 so that every database made afterwards
-- has it:  psql -d shop -f clerks-bounds.sql
-- The owner's log-in of the set checks the first two steps and is refused without them.

-- 1. Large objects: nobody but a superuser makes them; the program keeps none.
REVOKE EXECUTE ON FUNCTION
    lo_creat(integer), lo_create(oid), lo_from_bytea(oid, bytea), lo_import(text), lo_import(text, oid)
FROM PUBLIC;

-- 2. Tables and other objects: a role that is not the owner of the set's database, nor the
-- owner of its functions (schema api), makes no table, temporary or not, and of everything else
-- only a few temporary views and functions (with which the program reads how the server parses
-- a user report's query) from a statement of at most 1 MB. The set's own functions, which run
-- with their owner's rights, are not held.
CREATE OR REPLACE FUNCTION pg_catalog.pelvan_bound_clerks() RETURNS event_trigger
    LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF pg_has_role(current_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'MEMBER')
       OR pg_has_role(current_user, coalesce((SELECT nspowner FROM pg_namespace WHERE nspname = 'api'), 0), 'MEMBER') THEN
        RETURN;
    END IF;
    IF tg_tag NOT IN ('CREATE VIEW', 'CREATE FUNCTION', 'DROP VIEW', 'DROP FUNCTION')
       OR octet_length(current_query()) > 1048576
       OR (SELECT count(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema() AND relowner = current_user::regrole)
          + (SELECT count(*) FROM pg_proc WHERE pronamespace = pg_my_temp_schema() AND proowner = current_user::regrole) >= 8 THEN
        RAISE EXCEPTION USING ERRCODE = '42501',
            MESSAGE = format('服务器拒绝了这项操作：账套的数据库不让职员的数据库用户建立表、大量临时对象或其它留在服务器磁盘上的内容（%s）。'
                             '职员的工作都经由本程序完成。', tg_tag);
    END IF;
END
$$;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_event_trigger WHERE evtname = 'pelvan_bound_clerks') THEN
        CREATE EVENT TRIGGER pelvan_bound_clerks ON ddl_command_start EXECUTE FUNCTION pg_catalog.pelvan_bound_clerks();
    END IF;
END
$$;

-- 3. Temporary files (of sorts and hashes too large for memory): at most 1 GB a session. The
-- setting is a superuser's: no clerk lifts it.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET temp_file_limit = %L', current_database(), '1GB');
END
$$;
