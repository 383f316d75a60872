-- The writers' turn and the claims on the set, which the program keeps with the server's
-- advisory locks. The server's administrator takes those lock functions away from everyone
-- but the set's owner, so that nobody holds the set up by hand; the program takes them through
-- these functions, with its own keys only, and only where each is taken: the writers' turn
-- for the transaction alone, inside the function that writes, a claim for the session. The keys
-- are the program's (ServerLocks).

-- Takes the turn of advisory lock `p_key`, `p_shared` or alone, to the end of the caller's
-- transaction, waiting 10 s at most (then refused as by lock_timeout). The turn is taken inside
-- the function that writes, so the server holds it only once the whole call has come: a program
-- whose message stalls on the way holds nobody up. A program's write holds the turn for the one
-- exchange of its call and commit, so a session that holds it past that bound is ended, whatever
-- it does meanwhile (api.end_idle_holders): it undoes its work, and the waiting writer goes on.
-- The owner's sessions are never ended, and only those the owner may end and see (the
-- administrator's grants, which the owner's log-in requires: README) are.
CREATE FUNCTION api.wait_turn(p_key bigint, p_shared boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    -- A turn free at once is taken without the wait's own lock limit, which costs each call a
    -- change of setting.
    IF NOT (CASE WHEN p_shared THEN pg_try_advisory_xact_lock_shared(p_key) ELSE pg_try_advisory_xact_lock(p_key) END) THEN
        PERFORM api.wait_held_turn(p_key, p_shared);
    END IF;
    -- When the turn was taken, as a shared lock beside it that ends with it, which the writers
    -- that wait read: a transaction's wait for the turn counts for nothing, and a turn taken
    -- again in the same transaction keeps its first time (the oldest stamp counts).
    PERFORM pg_advisory_xact_lock_shared(api.turn_stamp_tag(p_key), api.turn_stamp_now());
END
$$;

-- The first key of the stamps of the turn `p_key`: no other of the program's locks is taken
-- with two keys.
CREATE FUNCTION api.turn_stamp_tag(p_key bigint) RETURNS integer
    LANGUAGE sql IMMUTABLE
RETURN (p_key & 2147483647)::integer;

-- The second: the millisecond the turn was taken, on a clock that goes round every 24 days.
CREATE FUNCTION api.turn_stamp_now() RETURNS integer
    LANGUAGE sql VOLATILE
RETURN (floor(extract(epoch FROM clock_timestamp()) * 1000)::bigint % 2147483648)::integer;

-- How long ago, in milliseconds, the stamp `p_stamp` was taken.
CREATE FUNCTION api.turn_held_ms(p_stamp bigint) RETURNS bigint
    LANGUAGE sql VOLATILE
RETURN ((api.turn_stamp_now() - p_stamp) % 2147483648 + 2147483648) % 2147483648;

-- The wait of api.wait_turn for a turn another session holds.
CREATE FUNCTION api.wait_held_turn(p_key bigint, p_shared boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE SET lock_timeout = '1s'
AS $$
DECLARE
    until timestamptz := clock_timestamp() + interval '10 seconds';
    stalled text[];
BEGIN
    LOOP
        stalled := api.end_idle_holders(p_key, stalled);
        BEGIN
            IF p_shared THEN
                PERFORM pg_advisory_xact_lock_shared(p_key);
            ELSE
                PERFORM pg_advisory_xact_lock(p_key);
            END IF;
            RETURN;
        EXCEPTION WHEN lock_not_available THEN
            IF clock_timestamp() >= until THEN
                RAISE;
            END IF;
        END;
    END LOOP;
END
$$;

-- Ends the sessions of the set's database, the owner's aside, that hold advisory lock `p_key`
-- past the bound of a write, where the caller may see and end them; ends nothing, and is refused
-- nothing, where it may not. The bound: 5 s from when the holder took the turn (its stamp),
-- whether it sits idle, waits on its program or runs a statement (pg_sleep after api.take_turn,
-- say); a program's write holds it for one exchange, far shorter. A holder without a stamp took
-- the turn by hand, or was given it that moment and stamps it next: one whose transaction began
-- 5 s ago or more is ended where `p_stalled`, those the caller saw so a moment before, names it
-- so in the same transaction, so that a save given the turn after a long wait is not ended
-- before its stamp. A session in the middle of a batch that waits for the rest of it from the
-- network (active, reading from its program) is ended sooner, where `p_stalled` names it
-- waiting since the same statement. Answers those it sees so now, each as its process and when
-- its last statement began, or, without a stamp, when its transaction did.
CREATE FUNCTION api.end_idle_holders(p_key bigint, p_stalled text[]) RETURNS text[]
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    holder record;
    sighting text;
    seen text[] := '{}';
BEGIN
    -- The server shows a transaction the sessions' activity as its first look found it; a writer
    -- that waits looks again and again inside its one transaction, and each look is to see the
    -- holders as they are now: a session stalled at the first look may long have gone on, and
    -- another taken the turn since.
    PERFORM pg_stat_clear_snapshot();
    FOR holder IN
        SELECT a.pid, a.pid || ' ' || a.state_change AS waiting, a.pid || ' ' || a.xact_start AS unstamped,
               a.state = 'active' AND a.wait_event = 'ClientRead' AS reading,
               (SELECT max(api.turn_held_ms(s.objid::bigint)) FROM pg_locks AS s
                WHERE s.pid = l.pid AND s.locktype = 'advisory' AND s.granted AND s.database = l.database
                  AND s.objsubid = 2 AND s.classid::bigint = api.turn_stamp_tag(p_key)) AS held_ms,
               a.xact_start <= clock_timestamp() - interval '5 seconds' AS long_open
        FROM pg_locks AS l JOIN pg_stat_activity AS a ON a.pid = l.pid
        JOIN pg_roles AS r ON r.oid = a.usesysid
        JOIN pg_database AS d ON d.datname = current_database()
        WHERE l.locktype = 'advisory' AND l.granted AND l.database = d.oid AND l.objsubid = 1
          AND l.classid::bigint = p_key >> 32 AND l.objid::bigint = p_key & 4294967295
          AND l.pid <> pg_backend_pid()
          AND NOT pg_has_role(r.oid, d.datdba, 'USAGE')
          AND (pg_has_role(current_user, r.oid, 'USAGE')
               OR (pg_has_role(current_user, 'pg_signal_backend', 'USAGE') AND NOT r.rolsuper))
    LOOP
        -- A sighting not told for sure (a NULL among them) counts as none: the holder is only noted.
        sighting := CASE WHEN holder.reading THEN holder.waiting
                         WHEN holder.held_ms IS NULL AND holder.long_open THEN holder.unstamped END;
        IF holder.held_ms >= 5000 OR (sighting = ANY (coalesce(p_stalled, '{}'))) IS TRUE THEN
            -- The right to end it may be taken back since it was looked at: then it is left.
            BEGIN
                PERFORM pg_terminate_backend(holder.pid);
            EXCEPTION WHEN insufficient_privilege THEN
                NULL;
            END;
        ELSIF sighting IS NOT NULL THEN
            seen := seen || sighting;
        END IF;
    END LOOP;
    RETURN seen;
END
$$;

-- Refuses a caller that is neither the owner of the set's database (whose program writes with
-- its own SQL, the turn taken at the opening of each write) nor a logged-in operator.
CREATE FUNCTION api.operator_or_owner() RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    IF NOT pg_has_role(session_user, (SELECT d.datdba FROM pg_database AS d WHERE d.datname = current_database()), 'USAGE') THEN
        PERFORM api.operator();
    END IF;
END
$$;

-- The writers' turn, to the end of the caller's transaction, for the logged-in operator or the
-- owner: alone, or alongside the writers that only add rows of their own (api.wait_turn). The
-- functions that write take it themselves, first.
CREATE FUNCTION api.take_turn(p_alongside boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM api.operator_or_owner();
    PERFORM api.wait_turn(88396541616494, p_alongside IS NOT FALSE);
END
$$;

-- The turn among the writers alongside, to the end of the caller's transaction, for the
-- logged-in operator or the owner: from then on its work is the only such work that goes on.
CREATE FUNCTION api.take_closing_turn() RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM api.operator_or_owner();
    PERFORM api.wait_turn(88396541616495, false);
END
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

-- Takes claim `p_kind` for the session, without waiting, for the logged-in operator or the
-- owner: false where another program holds what keeps it out. Held until the session lets go
-- of it or ends. The program takes its claim once the operator is proved, in the same exchange.
CREATE FUNCTION api.claim(p_kind text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    c record;
BEGIN
    SELECT * INTO c FROM api.claim_key(p_kind);
    PERFORM api.operator_or_owner();
    IF c.shared THEN
        RETURN pg_try_advisory_lock_shared(c.key);
    END IF;
    RETURN pg_try_advisory_lock(c.key);
END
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
