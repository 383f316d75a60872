-- Wrong passwords, counted on the server for each user: after a few in a row the server checks
-- none of that user's passwords for a pause that doubles with each further wrong one, up to 30 s,
-- whichever session or role sends them, one check at a time. A right password clears the count.
-- So a guesser's hundredth try comes some 43 minutes after the first, where the right password
-- costs its clerk no more than before; a right password sent during a pause is not checked, and
-- the program says how long to wait.
--
-- Each user's count is a sequence of its own, api.failed_log_ins_<user>, which holds the count
-- and the moment of the last wrong password (api.failure_state): a sequence's value is not undone by a
-- rollback, so a guesser who calls the log-in inside a transaction, a savepoint or a block it
-- rolls back pays all the same. Only this schema's owner reads or sets it.

-- The pause, in seconds, after `p_failures` wrong passwords in a row: none for the first nine
-- (a log-in proves the password on two sessions at once, so a typo counts twice), then 1, 2, 4,
-- 8, 16, and 30 from the fifteenth on.
CREATE FUNCTION api.pause_after(p_failures integer) RETURNS integer
    LANGUAGE sql IMMUTABLE
RETURN CASE WHEN coalesce(p_failures, 0) < 10 THEN 0 ELSE least(30, 1 << least(p_failures - 10, 5)) END;

-- The sequence that counts user `p_user`'s wrong passwords; NULL where there is none.
CREATE FUNCTION api.failure_counter(p_user integer) RETURNS regclass
    LANGUAGE sql STABLE STRICT
RETURN to_regclass(format('api.%I', 'failed_log_ins_' || p_user));

-- Makes the counter of user `p_user`, where it has none: for the owner's role.
CREATE FUNCTION api.make_failure_counter(p_user integer) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT
AS $$
BEGIN
    EXECUTE format('CREATE SEQUENCE IF NOT EXISTS api.%I MINVALUE 0 START 0', 'failed_log_ins_' || p_user);
END
$$;

-- A user added gets a counter, a user removed loses it, whoever writes the users' table.
CREATE FUNCTION api.keep_failure_counter() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        EXECUTE format('DROP SEQUENCE IF EXISTS api.%I', 'failed_log_ins_' || OLD.fuserid);
        RETURN OLD;
    END IF;
    PERFORM api.make_failure_counter(NEW.fuserid);
    RETURN NEW;
END
$$;

CREATE TRIGGER api_failure_counter AFTER INSERT OR DELETE ON public.tbluser
    FOR EACH ROW EXECUTE FUNCTION api.keep_failure_counter();
ALTER TABLE public.tbluser ENABLE ALWAYS TRIGGER api_failure_counter;

SELECT api.make_failure_counter(fuserid) FROM public.tbluser;

-- The state a counter keeps: the wrong passwords in a row in its upper bits, the millisecond of
-- the last check below them.
CREATE FUNCTION api.failure_state(p_counter regclass, OUT failures integer, OUT checked_ms bigint)
    LANGUAGE plpgsql STABLE STRICT
AS $$
DECLARE
    state bigint;
BEGIN
    EXECUTE format('SELECT last_value FROM %s', p_counter) INTO state;
    failures := (state >> 41)::integer;
    checked_ms := state & ((1::bigint << 41) - 1);
END
$$;

-- The moment now, in milliseconds, as a counter keeps it.
CREATE FUNCTION api.failure_clock() RETURNS bigint
    LANGUAGE sql VOLATILE
RETURN (extract(epoch FROM clock_timestamp()) * 1000)::bigint;

-- Whether `p_proof` of `p_purpose` proves the password of user `p_user`, whose verifier is
-- `p_stored` (api.key_matches), counted: false, unchecked, while the pause after the user's
-- last wrong password lasts; a wrong one adds to the count and a right one clears it, before the
-- answer leaves, so that no rollback and no lost session spares the guesser. One session at a
-- time checks each user's passwords. A user without a counter is checked and not counted.
CREATE FUNCTION api.counted_check(p_user integer, p_stored text, p_proof bytea, p_purpose text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    counter regclass := api.failure_counter(p_user);
    lock_key bigint := (5009255::bigint << 32) | (p_user::bigint & 4294967295);
    state record;
    now_ms bigint;
    right_one boolean;
BEGIN
    IF counter IS NULL THEN
        RETURN p_user IS NOT NULL AND api.key_matches(p_stored, api.proved_key(p_stored, p_proof, p_purpose)) IS TRUE;
    END IF;
    BEGIN
        -- Inside the block, so that a statement cancelled as it takes the lock lets go of it.
        PERFORM pg_advisory_lock(lock_key);
        state := api.failure_state(counter);
        now_ms := api.failure_clock();
        IF now_ms < state.checked_ms + 1000 * api.pause_after(state.failures) THEN
            PERFORM pg_advisory_unlock(lock_key);
            RETURN false;
        END IF;
        right_one := api.key_matches(p_stored, api.proved_key(p_stored, p_proof, p_purpose)) IS TRUE;
        PERFORM setval(counter, CASE WHEN right_one THEN 0 ELSE (least(state.failures + 1, 1000000)::bigint << 41) | now_ms END);
    EXCEPTION WHEN OTHERS OR query_canceled THEN
        PERFORM pg_advisory_unlock(lock_key);
        RAISE;
    END;
    PERFORM pg_advisory_unlock(lock_key);
    RETURN right_one;
END
$$;

-- Each user's wrong passwords in a row since the last right one, when the last was checked, and
-- the seconds for which the server checks none of that user's passwords from now: what the
-- users' window shows the administrator, and what a log-in refused tells its operator.
CREATE FUNCTION api.failed_log_ins()
    RETURNS TABLE (fuserid integer, failures integer, last_failure timestamptz, pause_seconds integer)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    u integer;
    state record;
BEGIN
    FOR u IN SELECT t.fuserid FROM tbluser AS t WHERE api.failure_counter(t.fuserid) IS NOT NULL ORDER BY t.fuserid LOOP
        state := api.failure_state(api.failure_counter(u));
        CONTINUE WHEN state.failures = 0;
        fuserid := u;
        failures := state.failures;
        last_failure := to_timestamp(state.checked_ms / 1000.0);
        pause_seconds := greatest(0, ceil((state.checked_ms + 1000 * api.pause_after(state.failures) - api.failure_clock()) / 1000.0))::integer;
        RETURN NEXT;
    END LOOP;
END
$$;
