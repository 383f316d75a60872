-- The writers' turn and the claims on the set, which the program keeps with the server's
-- advisory locks. The server's administrator takes those lock functions away from everyone
-- but the set's owner, so that nobody holds the set up by hand; the program takes them through
-- these functions, with its own keys only, and only where each is taken: the writers' turn
-- for the transaction alone, a claim for the session. The keys are the program's (ServerLocks).

-- The writers' turn, to the end of the caller's transaction: alone, or alongside the writers
-- that only add rows of their own. Waits as long as the caller's lock_timeout lets it.
CREATE FUNCTION api.take_turn(p_alongside boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF p_alongside THEN
        PERFORM pg_advisory_xact_lock_shared(88396541616494);
    ELSE
        PERFORM pg_advisory_xact_lock(88396541616494);
    END IF;
END
$$;

-- The turn among the writers alongside, to the end of the caller's transaction: from then on
-- its work is the only such work that goes on.
CREATE FUNCTION api.take_closing_turn() RETURNS void
    LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT pg_advisory_xact_lock(88396541616495)
$$;

-- The key of claim `p_kind`, and whether the claim is shared: 'shared' by every program
-- logged in to the set, 'alone' by the work that replaces the set, 'costing' by a costing run.
-- Holding the set alone, or its costing, is work of the owner of the set's database only.
CREATE FUNCTION api.claim_key(p_kind text, OUT key bigint, OUT shared boolean)
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    IF p_kind IS NULL OR p_kind NOT IN ('shared', 'alone', 'costing') THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = format('服务器拒绝了这项操作：没有“%s”这种账套的占用。', p_kind);
    END IF;
    IF p_kind <> 'shared'
       AND NOT pg_has_role(session_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'USAGE') THEN
        RAISE EXCEPTION USING ERRCODE = '42501',
            MESSAGE = format('服务器拒绝了这项操作：只有账套数据库的所有者“%s”可以独占账套或计算出库成本。',
                             (SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()));
    END IF;
    key := CASE p_kind WHEN 'costing' THEN 1181312623 ELSE 1349674355 END;
    shared := p_kind = 'shared';
END
$$;

-- Takes claim `p_kind` for the session, without waiting: false where another program holds
-- what keeps it out. Held until the session lets go of it or ends.
CREATE FUNCTION api.claim(p_kind text) RETURNS boolean
    LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT CASE WHEN c.shared THEN pg_try_advisory_lock_shared(c.key) ELSE pg_try_advisory_lock(c.key) END
    FROM api.claim_key(p_kind) AS c
$$;

-- Lets go of one claim `p_kind` the session holds; false where it holds none.
CREATE FUNCTION api.release(p_kind text) RETURNS boolean
    LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT CASE WHEN c.shared THEN pg_advisory_unlock_shared(c.key) ELSE pg_advisory_unlock(c.key) END
    FROM api.claim_key(p_kind) AS c
$$;

-- Lets go of every claim the session holds.
CREATE FUNCTION api.release_all() RETURNS void
    LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT pg_advisory_unlock_all()
$$;
