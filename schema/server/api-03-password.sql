-- The operator's own password, changed by the operator. The caller never reads a verifier:
-- the present password is proved as at the log-in, by the key the program derives from it with
-- the stored settings and salt (api.key_salt), and the new verifier is the one the program made
-- from the new password (or empty, for no password), which the set keeps as its image
-- (api.stored_verifier).

-- Replaces the logged-in operator's verifier with `p_verifier` where `p_old_key` is the key of
-- the operator's present password; false, with nothing written, where it is not.
CREATE FUNCTION api.change_password(p_old_key bytea, p_verifier text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator();
    stored text;
BEGIN
    IF p_verifier <> '' AND p_verifier !~ '^\$argon2id\$v=19\$m=[0-9]{1,7},t=[0-9]{1,2},p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$' THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：新密码的校验值不是本程序生成的。请用本程序修改密码。';
    END IF;
    PERFORM api.take_turn(false);
    SELECT fpassword INTO stored FROM tbluser WHERE fuserid = who FOR UPDATE;
    IF api.key_matches(stored, p_old_key) IS NOT TRUE THEN
        RETURN false;
    END IF;
    UPDATE tbluser SET fpassword = p_verifier WHERE fuserid = who;
    RETURN true;
END
$$;
