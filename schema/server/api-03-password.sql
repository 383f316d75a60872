-- The operator's own password, changed by the operator. The caller never reads a verifier:
-- the present password is proved as at the log-in, by the key the program derives from it with
-- the stored settings and salt (api.key_salt), and the new verifier is the one the program made
-- from the new password (or empty, for no password).

-- Replaces the logged-in operator's verifier with `p_verifier` where `p_old_key` is the key of
-- the operator's present password; false, with nothing written, where it is not.
CREATE FUNCTION api.change_password(p_old_key bytea, p_verifier text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator();
    stored text;
BEGIN
    PERFORM api.take_turn(false);
    IF p_verifier <> '' AND (split_part(p_verifier, '$', 2) <> 'argon2id' OR split_part(p_verifier, '$', 6) = ''
                             OR split_part(p_verifier, '$', 7) <> '') THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：新密码的校验值不是本程序生成的。请用本程序修改密码。';
    END IF;
    SELECT fpassword INTO stored FROM tbluser WHERE fuserid = who FOR UPDATE;
    IF NOT api.key_matches(stored, p_old_key) THEN
        RETURN false;
    END IF;
    UPDATE tbluser SET fpassword = p_verifier WHERE fuserid = who;
    RETURN true;
END
$$;
