-- The operator a session works as. The log-in proves the operator's password without the
-- password, its key or its verifier crossing: the program derives the Argon2id key from the
-- password typed with the settings and salt of the stored verifier and sends it masked with the
-- HMAC of the session's challenge under the key's image (as SCRAM's ClientProof); the server
-- takes the key back out and compares its SHA-256 image with the one it keeps. The set keeps that image in place of the key
-- (as a SCRAM server keeps StoredKey, never ClientKey), so a copy of the users' table, a dump or a
-- standby's disk proves no one. The operator then stays in a temporary table this schema's owner
-- makes, which the caller can neither write nor replace; it ends with the session.
-- Every check here answers false, never NULL, for a NULL, empty or malformed input.

-- The settings and salt of the verifier of user `p_user`, without its key: empty for a user
-- with no password, NULL for no such user.
CREATE FUNCTION api.key_salt(p_user integer) RETURNS text
    LANGUAGE sql STABLE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
    SELECT CASE WHEN coalesce(fpassword, '') = '' THEN ''
                ELSE substr(fpassword, 1, length(fpassword) - position('$' IN reverse(fpassword))) END
    FROM tbluser WHERE fuserid = p_user
$$;

-- The image the set keeps of the Argon2id key `p_key`: its SHA-256, marked as such.
CREATE FUNCTION api.key_image(p_key bytea) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT
RETURN 'sha256:' || encode(sha256(p_key), 'hex');

-- The verifier `p_stored` as the set keeps it: one that holds the key itself (as the program
-- makes it, and as earlier sets kept it) with the key's image in its place; any other as it is.
CREATE FUNCTION api.stored_verifier(p_stored text) RETURNS text
    LANGUAGE sql IMMUTABLE
RETURN CASE WHEN p_stored ~ '^\$argon2id?\$v=19\$m=[0-9]{1,9},t=[0-9]{1,9},p=1\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]{43}$'
            THEN regexp_replace(p_stored, '[^$]*$', '')
                 || api.key_image(decode(split_part(p_stored, '$', 6) || '=', 'base64'))
            ELSE p_stored END;

-- Every verifier written into the users' table, by these functions or by the SQL of a role that
-- may write it (a user added, a set restored or carried over), is kept as its image, one sent
-- masked unmasked first (api.unmasked_verifier); with the owner's rights, as the writer need not
-- reach this schema.
CREATE FUNCTION api.keep_verifier_image() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    NEW.fpassword := api.stored_verifier(api.unmasked_verifier(NEW.fpassword));
    RETURN NEW;
END
$$;

CREATE TRIGGER api_verifier_image BEFORE INSERT OR UPDATE OF fpassword ON public.tbluser
    FOR EACH ROW EXECUTE FUNCTION api.keep_verifier_image();
ALTER TABLE public.tbluser ENABLE ALWAYS TRIGGER api_verifier_image;

-- The verifiers kept before the images were, turned into theirs at the install, which the
-- owner's log-in makes: nobody types a password again.
UPDATE public.tbluser SET fpassword = fpassword WHERE api.stored_verifier(fpassword) IS DISTINCT FROM fpassword;

-- Whether `p_key` is the key whose image the verifier `p_stored` keeps. A user with no password
-- passes with an empty key only for the owner of the set's database: the administrator's first
-- log-in, in which the password is set. False, never NULL, for anything else.
CREATE FUNCTION api.key_matches(p_stored text, p_key bytea) RETURNS boolean
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce(CASE
        WHEN p_key IS NULL THEN false
        WHEN coalesce(p_stored, '') = '' THEN
            p_key = ''::bytea AND pg_has_role(session_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'USAGE')
        ELSE
            length(p_key) = 32 AND split_part(p_stored, '$', 6) = api.key_image(p_key) AND split_part(p_stored, '$', 7) = ''
        END, false)
$$;

-- The challenge every proof of this session answers: the server's process for the session and
-- the moment it began, which no other session has, before or after. The program reads both when
-- it opens the session, with where the server stands, so a proof costs no exchange of its own.
CREATE FUNCTION api.session_challenge() RETURNS text
    LANGUAGE sql STABLE
AS $$
    SELECT a.pid || ' ' || a.backend_start::text FROM pg_stat_activity AS a WHERE a.pid = pg_backend_pid()
$$;

-- `p_a` with each byte exclusive-or'ed with `p_b`'s; NULL where their lengths differ.
CREATE FUNCTION api.xor_bytes(p_a bytea, p_b bytea) RETURNS bytea
    LANGUAGE plpgsql IMMUTABLE STRICT
AS $$
DECLARE
    result bytea := p_a;
BEGIN
    IF length(p_a) <> length(p_b) THEN
        RETURN NULL;
    END IF;
    FOR i IN 0 .. length(p_a) - 1 LOOP
        result := set_byte(result, i, get_byte(p_a, i) # get_byte(p_b, i));
    END LOOP;
    RETURN result;
END
$$;

-- HMAC-SHA-256 (RFC 2104) of `p_message` under `p_key` of at most 64 bytes.
CREATE FUNCTION api.hmac(p_key bytea, p_message bytea) RETURNS bytea
    LANGUAGE sql IMMUTABLE STRICT
RETURN sha256(api.xor_bytes(p_key || decode(repeat('00', 64 - length(p_key)), 'hex'), decode(repeat('5c', 64), 'hex'))
              || sha256(api.xor_bytes(p_key || decode(repeat('00', 64 - length(p_key)), 'hex'), decode(repeat('36', 64), 'hex'))
                        || p_message));

-- A secret for the next verifier this session writes, handed out as an answer, which no log of
-- the server's statements holds (nor, under TLS, the wire), and kept for the session alone: the
-- program sends a new verifier with its key's image masked with it (api.unmasked_verifier), so
-- that the image, which with a log-in's proof seen in a log would give the key, never crosses.
-- Each call makes a new one.
CREATE FUNCTION api.verifier_secret() RETURNS text
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    secret text := replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', '');
BEGIN
    PERFORM set_config('pelvan.verifier_secret', secret, false);
    RETURN secret;
END
$$;

-- The verifier `p_verifier` as written: one sent masked ("<settings and salt>$masked:<hex>") with
-- its key's image in the clear ("sha256:<hex>"), the mask being the HMAC of 'new key' under this
-- session's verifier secret, which it spends; any other as it is. Refused where the session has
-- no secret to unmask it with.
CREATE FUNCTION api.unmasked_verifier(p_verifier text) RETURNS text
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    secret bytea := decode(coalesce(current_setting('pelvan.verifier_secret', true), ''), 'hex');
BEGIN
    IF p_verifier IS NULL OR split_part(p_verifier, '$', 6) !~ '^masked:[0-9a-f]{64}$' THEN
        RETURN p_verifier;
    END IF;
    IF length(secret) <> 32 THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：新密码的校验值不是本程序生成的。请用本程序修改密码。';
    END IF;
    PERFORM set_config('pelvan.verifier_secret', '', false);
    RETURN regexp_replace(p_verifier, '[^$]*$', '') || 'sha256:'
        || encode(api.xor_bytes(decode(substr(split_part(p_verifier, '$', 6), 8), 'hex'),
                                api.hmac(secret, convert_to('new key', 'UTF8'))), 'hex');
END
$$;

-- The image of the key the verifier `p_stored` keeps, as bytes: empty for no password, NULL
-- where it keeps none.
CREATE FUNCTION api.stored_image(p_stored text) RETURNS bytea
    LANGUAGE sql IMMUTABLE
RETURN CASE WHEN coalesce(p_stored, '') = '' THEN ''::bytea
            WHEN split_part(p_stored, '$', 6) ~ '^sha256:[0-9a-f]{64}$' AND split_part(p_stored, '$', 7) = ''
            THEN decode(substr(split_part(p_stored, '$', 6), 8), 'hex') END;

-- The mask a proof of `p_purpose` bears in this session for the verifier `p_stored`: the HMAC of
-- the purpose and the session's challenge under the key's image. Only whoever knows the key can
-- make a proof the mask reveals it from, and the proof, seen, answers no other session's challenge.
CREATE FUNCTION api.proof_mask(p_stored text, p_purpose text) RETURNS bytea
    LANGUAGE sql STABLE
RETURN api.hmac(api.stored_image(p_stored), convert_to(p_purpose || ' ' || api.session_challenge(), 'UTF8'));

-- The key the proof `p_proof` of `p_purpose` gives for the verifier `p_stored`: the proof
-- unmasked (api.proof_mask), as SCRAM's server takes ClientKey from ClientProof. An empty proof
-- stands for the empty key of a user with no password.
CREATE FUNCTION api.proved_key(p_stored text, p_proof bytea, p_purpose text) RETURNS bytea
    LANGUAGE sql STABLE
RETURN CASE WHEN p_proof = ''::bytea THEN p_proof ELSE api.xor_bytes(p_proof, api.proof_mask(p_stored, p_purpose)) END;

-- Logs the session in as user `p_user` by `p_proof`, which the program made of the key it derived
-- from the password typed and of this session's challenge ('log-in <user>'). False for a wrong
-- proof, and the session's operator then stays as it was. A proof seen in a log or on the wire
-- is of no use in any other session, and holds neither the key nor anything a log-in takes.
CREATE FUNCTION api.log_in(p_user integer, p_proof bytea) RETURNS boolean
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    stored text;
BEGIN
    SELECT fpassword INTO stored FROM tbluser WHERE fuserid = p_user;
    IF NOT FOUND OR api.counted_check(p_user, stored, p_proof, 'log-in ' || p_user) IS NOT TRUE THEN
        RETURN false;
    END IF;
    -- A table of that name the caller made is not ours to drop: the log-in fails.
    IF to_regclass('pg_temp.api_operator') IS NOT NULL THEN
        DROP TABLE pg_temp.api_operator;
    END IF;
    CREATE TEMPORARY TABLE api_operator (fuserid integer NOT NULL);
    INSERT INTO pg_temp.api_operator VALUES (p_user);
    RETURN true;
END
$$;

-- The user this session logged in as, who must still be a user of the set; NULL where the
-- session has not logged in. It reads a table only the owner's functions may make, which none of
-- it does in a parallel worker.
CREATE FUNCTION api.logged_in_operator() RETURNS integer
    LANGUAGE plpgsql STABLE PARALLEL RESTRICTED SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    held regclass := to_regclass('pg_temp.api_operator');
    who integer;
BEGIN
    IF held IS NOT NULL AND (SELECT pg_get_userbyid(c.relowner) FROM pg_class AS c WHERE c.oid = held) = current_user THEN
        SELECT u.fuserid INTO who FROM pg_temp.api_operator AS o JOIN tbluser AS u ON u.fuserid = o.fuserid;
    END IF;
    RETURN who;
END
$$;

-- The same, refused where the session has not logged in. Every refusal of these functions
-- begins with the same words, by which the program tells it from the server's own failures and
-- shows it as it stands.
CREATE FUNCTION api.operator() RETURNS integer
    LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.logged_in_operator();
BEGIN
    IF who IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = '28000', MESSAGE = '服务器拒绝了这项操作：本次连接还没有以操作员登陆账套。请重新登陆账套后再做。';
    END IF;
    RETURN who;
END
$$;

-- The logged-in operator, where the operator is an administrator or holds the right numbered
-- `p_right` (an end of the rights' tree, as the log-in reads them); refused where not.
CREATE FUNCTION api.operator_with(p_right text) RETURNS integer
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    who integer := api.operator();
BEGIN
    IF NOT EXISTS (SELECT 1 FROM tbluser WHERE fuserid = who AND fusertype = 1)
       AND NOT EXISTS (SELECT 1 FROM tbluserprivillenge AS u JOIN tblsystemprivillenge AS p ON p.fitemid = u.fprivillengeid
                       WHERE u.fuserid = who AND p.fnumber = p_right AND p.fisdetail = 1) THEN
        RAISE EXCEPTION USING ERRCODE = '42501',
            MESSAGE = format('服务器拒绝了这项操作：操作员“%s”没有这项工作的权限（%s）。请管理员在“权限设置”中授予后再做。',
                             (SELECT fusername FROM tbluser WHERE fuserid = who), p_right);
    END IF;
    RETURN who;
END
$$;
