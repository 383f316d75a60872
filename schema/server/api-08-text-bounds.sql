-- How long a text the clerks' work writes may be, whoever writes it, in the words a file set's
-- program uses (TextBounds): each text column the program makes in the books' tables (bills and
-- their lines, payments, the initial rows, the basic data, the user reports and their keys) holds
-- at most 255 characters, a user report's SQL 65,536. The fields an owner adds to a class or a
-- layout are not among them. A text kept from before the bound stays as long as nobody changes
-- it. The owner's role, which restores and carries sets over with the texts they hold, is not
-- held to it.

-- The bounded columns and the most characters each holds: the same list as the program's.
CREATE FUNCTION api.bounded_texts() RETURNS TABLE (ftable name, fcolumn name, fchars integer)
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT t, c, CASE WHEN c = 'fsql' THEN 65536 ELSE 255 END
    FROM (VALUES ('icstockbill', ARRAY['fbillno', 'fnote']), ('icstockbillentry', ARRAY['fbatchno', 'fmemory']),
                 ('tblstockbal', ARRAY['fmemory']), ('tblpayment', ARRAY['fbillno', 'fnote']), ('tblowedbal', ARRAY['fnote']),
                 ('tblitem', ARRAY['fnumber', 'fname']),
                 ('icitem', ARRAY['fnumber', 'fname', 'fmodel', 'funit', 'fa', 'fb', 'fc', 'ff', 'fg', 'fbarcode']),
                 ('tblorganization', ARRAY['fnumber', 'fname', 'faddress', 'fphone', 'flinker']),
                 ('tblsupply', ARRAY['fnumber', 'fname', 'faddress', 'fphone', 'flinker']),
                 ('tblstock', ARRAY['fnumber', 'fname']), ('tbldepartment', ARRAY['fnumber', 'fname']),
                 ('tblemp', ARRAY['fnumber', 'fname']), ('tblmeasureunit', ARRAY['fnumber', 'fname']),
                 ('tblsubtype', ARRAY['fnumber', 'fname']), ('tblpayaccount', ARRAY['fnumber', 'fname']),
                 ('tblreportkey', ARRAY['fkey', 'fkeyname']), ('tblselfreport', ARRAY['freportname', 'fsql'])) AS b(t, cs),
         unnest(b.cs::name[]) AS c
$$;

-- The trigger names no column, so that an owner who drops or renames one is not held up by it.
CREATE FUNCTION api.text_too_long() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    row_now jsonb;
    row_before jsonb;
    found_field record;
BEGIN
    IF pg_has_role(session_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'USAGE') THEN
        RETURN NEW;
    END IF;
    row_now := to_jsonb(NEW);
    row_before := CASE WHEN TG_OP = 'UPDATE' THEN to_jsonb(OLD) END;
    SELECT b.fcolumn, b.fchars INTO found_field FROM api.bounded_texts() AS b
    WHERE b.ftable = TG_TABLE_NAME AND length(row_now ->> b.fcolumn) > b.fchars
      AND (row_before IS NULL OR (row_now -> b.fcolumn) IS DISTINCT FROM (row_before -> b.fcolumn))
    ORDER BY b.fcolumn LIMIT 1;
    IF found_field IS NULL THEN
        RETURN NEW;
    END IF;
    RAISE EXCEPTION USING ERRCODE = '22001',
        MESSAGE = format('服务器拒绝了这项操作：一项文字（%s.%s）超过了 %s 个字，本程序不保存这么长的文字，这次的操作没有保存。请把它缩短后再保存。',
                         TG_TABLE_NAME, found_field.fcolumn, found_field.fchars);
END
$$;

-- A superuser's session_replication_role passes it by no more than the other bounds. A row whose
-- text form is no longer than the smallest bound holds no text past any bound, so the function
-- is not called for it: a costing run rewrites millions of lines whose prices alone change.
DO $$
DECLARE
    t name;
BEGIN
    FOR t IN SELECT DISTINCT b.ftable FROM api.bounded_texts() AS b WHERE to_regclass(format('public.%I', b.ftable)) IS NOT NULL LOOP
        EXECUTE format('CREATE TRIGGER api_text_bound BEFORE INSERT OR UPDATE ON public.%I FOR EACH ROW '
                       'WHEN (pg_catalog.octet_length(NEW::text) > %s) EXECUTE FUNCTION api.text_too_long()',
                       t, (SELECT min(b.fchars) FROM api.bounded_texts() AS b));
        EXECUTE format('ALTER TABLE public.%I ENABLE ALWAYS TRIGGER api_text_bound', t);
    END LOOP;
END
$$;
