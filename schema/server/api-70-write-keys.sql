-- The key each write transaction stores with its rows, by which the program finds out whether a
-- write whose answer was lost is in the set. The program sends it as a bound value with the
-- transaction's first call, after the operator's proof, so that it never shows in the text of
-- what a session runs, which other sessions of the same role can read. The clerks' role may not
-- read the keys' table either: a key is known only to the program that made it, which asks
-- after its own keys through api.written, and a save takes only a key its session kept.

-- Whether `p_key` is of the form of the program's keys: 't', the UTC time it was made
-- (yyyyMMddhhmmss) and '-', then a UUID in small letters.
CREATE FUNCTION api.write_key_form(p_key text) RETURNS boolean
    LANGUAGE sql IMMUTABLE
RETURN coalesce(p_key ~ '^t[0-9]{14}-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$', false);

-- Refuses `p_key` where it is not of the form of the program's keys (api.write_key_form).
CREATE FUNCTION api.check_write_key(p_key text) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    IF NOT api.write_key_form(p_key) THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：写入的标识不是本程序生成的。';
    END IF;
END
$$;

-- Refuses `p_key` where it is not a key of the program's that this session kept for the write
-- under way (api.keep_write_key): nobody saves under a key another program made. A role that
-- writes the keys' table itself (the owner's) is held to the key's form only.
CREATE FUNCTION api.check_own_write_key(p_key text) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    own regclass := to_regclass('pg_temp.api_write_keys');
    kept boolean := false;
BEGIN
    -- A key of the right form, as every save's is, is passed without a call.
    IF NOT api.write_key_form(p_key) THEN
        PERFORM api.check_write_key(p_key);
    END IF;
    -- Read only once it is known to be the functions' own: a table a caller made is never read.
    IF own IS NOT NULL AND (SELECT pg_get_userbyid(c.relowner) FROM pg_class AS c WHERE c.oid = own) = current_user THEN
        kept := EXISTS (SELECT 1 FROM pg_temp.api_write_keys AS k WHERE k.fkey = p_key);
    END IF;
    IF NOT kept AND NOT has_table_privilege(session_user, 'public.tblwritekey', 'INSERT') THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = '服务器拒绝了这项操作：写入的标识不是本次连接保存的。请重新登陆账套后再做。';
    END IF;
END
$$;

-- The row kept for the write that stored `p_key`: one row, with the bill it saved (NULL for a
-- write that saved none, -1 for a key stored spent), where the key is in the set; none where it
-- is not. It answers only for the key asked after, which only the program that made it knows.
CREATE FUNCTION api.written(p_key text) RETURNS TABLE (fbill integer)
    LANGUAGE sql STABLE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
    SELECT k.fbill FROM tblwritekey AS k WHERE k.fkey = p_key
$$;

-- Who kept each key of tblWriteKey through these functions: a flood of keys is bounded by
-- operator, and pushes out only its own operator's oldest keys (api.trim_write_keys). The
-- owner's role, which writes the keys' table itself, is not listed.
CREATE TABLE api.write_key_maker (fkey text NOT NULL PRIMARY KEY, fuserid integer NOT NULL);
CREATE INDEX write_key_maker_user ON api.write_key_maker (fuserid, fkey);

-- Leaves operator `p_who` at most 100 keys: the older ones go, with their rows of tblWriteKey.
-- A program keeps one key (its last write's) until its next write and asks after a lost one at
-- once, so only the keys of programs closed long since go; kept keys are at most 100 times
-- the set's operators (about 100 bytes each). Keys another session is dropping meanwhile (the
-- same operator's other computer, in a save that may stall before its commit) are left to it,
-- or to a later trim: no write waits here on another's.
CREATE FUNCTION api.trim_write_keys(p_who integer) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    IF (SELECT count(*) FROM api.write_key_maker AS m WHERE m.fuserid = p_who) > 100 THEN
        WITH gone AS (DELETE FROM api.write_key_maker AS m
                      WHERE m.fkey IN (SELECT o.fkey FROM api.write_key_maker AS o
                                       WHERE o.fuserid = p_who
                                         AND o.fkey < (SELECT k.fkey FROM api.write_key_maker AS k WHERE k.fuserid = p_who
                                                       ORDER BY k.fkey DESC OFFSET 99 LIMIT 1)
                                       FOR UPDATE OF o SKIP LOCKED)
                      RETURNING m.fkey)
        DELETE FROM tblwritekey
        WHERE fkey IN (SELECT w.fkey FROM tblwritekey AS w WHERE w.fkey IN (SELECT fkey FROM gone) FOR UPDATE OF w SKIP LOCKED);
    END IF;
END
$$;

-- Stores the key `p_key` of the write under way and drops `p_answered`, the key of the same
-- program's last write whose commit was answered (NULL for none); with `p_prune`, drops the keys
-- kept longer than a week, and those dated more than a week ahead, by the time each begins with
-- and the server's clock. Refused where the session has not logged in as an operator.
-- A key is dropped on being answered only by the session that stored it: the session's own keys
-- are listed in a table of the session that only the functions write. Another's key, or this
-- program's from a session lost since, waits for the week to pass.
CREATE FUNCTION api.keep_write_key(p_key text, p_answered text, p_prune boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    own regclass := to_regclass('pg_temp.api_write_keys');
    who integer := api.operator();
BEGIN
    -- A key of the right form, as every save's is, is passed without a call.
    IF NOT api.write_key_form(p_key) THEN
        PERFORM api.check_write_key(p_key);
    END IF;
    IF own IS NULL THEN
        CREATE TEMPORARY TABLE api_write_keys (fkey text NOT NULL PRIMARY KEY);
    ELSIF (SELECT pg_get_userbyid(c.relowner) FROM pg_class AS c WHERE c.oid = own) <> current_user THEN
        RAISE EXCEPTION USING ERRCODE = '42501',
            MESSAGE = '服务器拒绝了这项操作：本次连接的写入标识表不是本程序建的。请重新登陆账套后再做。';
    END IF;
    -- In one statement, as each statement a write starts costs it the more.
    WITH stored AS (INSERT INTO tblwritekey (fkey) VALUES (p_key)),
         made AS (INSERT INTO api.write_key_maker (fkey, fuserid) VALUES (p_key, who)),
         listed AS (INSERT INTO pg_temp.api_write_keys (fkey) VALUES (p_key)),
         answered AS (DELETE FROM pg_temp.api_write_keys WHERE fkey = p_answered RETURNING fkey),
         unmade AS (DELETE FROM api.write_key_maker WHERE fkey IN (SELECT fkey FROM answered))
    DELETE FROM tblwritekey WHERE fkey IN (SELECT fkey FROM answered);
    PERFORM api.trim_write_keys(who);
    -- Keys another transaction is dropping meanwhile are left to it, so that no write waits here;
    -- keys dated a week ahead of the server's clock go too, so that no key stays for ever.
    IF p_prune THEN
        DELETE FROM tblwritekey
        WHERE fkey IN (SELECT k.fkey FROM tblwritekey AS k
                       WHERE k.fkey >= 't' AND (k.fkey < 't' || to_char(now() AT TIME ZONE 'UTC' - interval '7 days', 'YYYYMMDDHH24MISS')
                                                OR k.fkey > 't' || to_char(now() AT TIME ZONE 'UTC' + interval '7 days', 'YYYYMMDDHH24MISS'))
                       FOR UPDATE SKIP LOCKED);
        DELETE FROM api.write_key_maker
        WHERE fkey IN (SELECT m.fkey FROM api.write_key_maker AS m
                       WHERE NOT EXISTS (SELECT 1 FROM tblwritekey AS k WHERE k.fkey = m.fkey)
                       FOR UPDATE OF m SKIP LOCKED);
    END IF;
END
$$;

-- What became of the write that stored `p_key`, asked by the logged-in operator's program once
-- the answer to its commit was lost: 'committed' where the key is in the set; else 'aborted',
-- and the key is stored spent (fbill -1) in the same statement, so that the write, should the
-- network still deliver it, is refused on its key and never commits. A write still ending that
-- stored the key is waited for, 3 s at most (the program waits 5 s for the answer).
CREATE FUNCTION api.settled_write(p_key text) RETURNS text
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp SET lock_timeout = '3s'
AS $$
DECLARE
    who integer := api.operator();
BEGIN
    PERFORM api.check_write_key(p_key);
    INSERT INTO tblwritekey (fkey, fbill) VALUES (p_key, -1) ON CONFLICT (fkey) DO NOTHING;
    IF FOUND THEN
        INSERT INTO api.write_key_maker (fkey, fuserid) VALUES (p_key, who) ON CONFLICT (fkey) DO NOTHING;
        PERFORM api.trim_write_keys(who);
        RETURN 'aborted';
    ELSIF (SELECT k.fbill FROM tblwritekey AS k WHERE k.fkey = p_key) = -1 THEN
        RETURN 'aborted';
    END IF;
    RETURN 'committed';
END
$$;
