-- The operator's own password, changed by the operator. Neither the old password's key nor the
-- new one's crosses, nor the image the set keeps of the new key: the present password is proved
-- as at the log-in, by a proof of the key the program derives from it with the stored settings
-- and salt (api.key_salt) answering the session's challenge, and the new verifier comes with its
-- key's image masked with the session's verifier secret (api.unmasked_verifier).

-- Replaces the logged-in operator's verifier where `p_old_proof` proves the operator's present
-- password ('password <user>'); false, with nothing written and no turn taken, where it does not.
-- `p_verifier` is the new verifier the program made with its key's image masked
-- ("<settings and salt>$masked:<hex>"), or empty, for no password.
CREATE FUNCTION api.change_password(p_old_proof bytea, p_verifier text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator();
    stored text;
BEGIN
    IF p_verifier <> '' AND p_verifier !~ '^\$argon2id\$v=19\$m=[0-9]{1,7},t=[0-9]{1,2},p=1\$[A-Za-z0-9+/]{22}\$masked:[0-9a-f]{64}$' THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：新密码的校验值不是本程序生成的。请用本程序修改密码。';
    END IF;
    SELECT fpassword INTO stored FROM tbluser WHERE fuserid = who;
    IF api.counted_check(who, stored, p_old_proof, 'password ' || who) IS NOT TRUE THEN
        RETURN false;
    END IF;
    -- Proved, the operator takes the turn; a change made meanwhile by another session wins.
    PERFORM api.take_turn(false);
    UPDATE tbluser SET fpassword = p_verifier WHERE fuserid = who AND fpassword IS NOT DISTINCT FROM stored;
    RETURN FOUND;
END
$$;
