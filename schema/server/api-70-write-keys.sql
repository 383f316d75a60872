-- The key each write transaction stores with its rows, by which the program finds out whether a
-- write whose answer was lost is in the set. It is the program's, not the operator's: the
-- opening of a transaction stores it before the work's first call proves the operator, so
-- any caller of the functions keeps its own.

-- Stores the key `p_key` of the write under way and drops `p_answered`, the key of the same
-- program's last write whose commit was answered (NULL for none); with `p_prune`, drops the keys
-- kept longer than a week, by the time each begins with. Keys are the program's: 't', the UTC
-- time they were made (yyyyMMddhhmmss) and '-', then a UUID in small letters.
CREATE FUNCTION api.keep_write_key(p_key text, p_answered text, p_prune boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
    IF p_key !~ '^t[0-9]{14}-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：写入的标识不是本程序生成的。';
    END IF;
    INSERT INTO tblwritekey (fkey) VALUES (p_key);
    DELETE FROM tblwritekey WHERE fkey = p_answered;
    IF p_prune THEN
        DELETE FROM tblwritekey
        WHERE fkey >= 't' AND fkey < 't' || to_char(now() AT TIME ZONE 'UTC' - interval '7 days', 'YYYYMMDDHH24MISS');
    END IF;
END
$$;
