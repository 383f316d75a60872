-- How long a text the clerks' work writes may be, whoever writes it, in the words a file set's
-- program uses (TextBounds): every text column of the books' tables (bills and their lines,
-- payments, the initial rows, the basic data of every class, the user reports) holds at most
-- 255 characters, a user report's SQL 65,536. A
-- text kept from before the bound stays as long as nobody changes it. The owner's role, which
-- restores and carries sets over with the texts they hold, is not held to it.

-- The most characters `p_column` of `p_table` holds: a user report's SQL is the one longer text.
CREATE FUNCTION api.text_bound(p_table name, p_column name) RETURNS integer
    LANGUAGE sql IMMUTABLE
RETURN CASE WHEN p_table = 'tblselfreport' AND p_column = 'fsql' THEN 65536 ELSE 255 END;

-- The tables whose texts are bounded: the books' own, and those of the classes of goods and
-- partners the set keeps.
CREATE FUNCTION api.bounded_text_tables() RETURNS name[]
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
    SELECT array_agg(DISTINCT t) FROM unnest(ARRAY['icstockbill', 'icstockbillentry', 'tblstockbal', 'tblpayment', 'tblowedbal',
        'tblitem', 'icitem', 'tblorganization', 'tblsupply', 'tblstock', 'tbldepartment', 'tblemp', 'tblmeasureunit', 'tblsubtype',
        'tblpayaccount', 'tblreportkey', 'tblselfreport']::name[] || coalesce((SELECT array_agg(lower(fitemtable))::name[] FROM tblitemclass WHERE fitemtable <> ''),
                                             ARRAY[]::name[])) AS t
$$;

CREATE FUNCTION api.text_too_long() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    field text;
BEGIN
    IF pg_has_role(session_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'USAGE') THEN
        RETURN NEW;
    END IF;
    SELECT e.key INTO field FROM jsonb_each(to_jsonb(NEW)) AS e
    WHERE jsonb_typeof(e.value) = 'string' AND length(e.value #>> '{}') > api.text_bound(TG_TABLE_NAME, e.key)
      AND (TG_OP = 'INSERT' OR e.value IS DISTINCT FROM to_jsonb(OLD) -> e.key)
    ORDER BY e.key LIMIT 1;
    IF field IS NULL THEN
        RETURN NEW;
    END IF;
    RAISE EXCEPTION USING ERRCODE = '22001',
        MESSAGE = format('服务器拒绝了这项操作：一项文字（%s.%s）超过了 %s 个字，本程序不保存这么长的文字，这次的操作没有保存。请把它缩短后再保存。',
                         lower(TG_TABLE_NAME), field, api.text_bound(TG_TABLE_NAME, field));
END
$$;

-- Each table's trigger fires only where one of its texts is longer, so an ordinary write pays
-- nothing for it; a superuser's session_replication_role passes it by no more than the others.
DO $$
DECLARE
    t record;
BEGIN
    FOR t IN SELECT c.relname, string_agg(format('length(NEW.%I) > %s', a.attname, api.text_bound(c.relname, a.attname)), ' OR '
                                          ORDER BY a.attnum) AS test
             FROM pg_class AS c JOIN pg_attribute AS a ON a.attrelid = c.oid JOIN pg_type AS ty ON ty.oid = a.atttypid
             WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND c.relname = ANY (api.bounded_text_tables())
               AND a.attnum > 0 AND NOT a.attisdropped AND ty.typcategory = 'S'
             GROUP BY c.relname LOOP
        EXECUTE format('CREATE TRIGGER api_text_bound BEFORE INSERT OR UPDATE ON public.%I FOR EACH ROW WHEN (%s) '
                       'EXECUTE FUNCTION api.text_too_long()', t.relname, t.test);
        EXECUTE format('ALTER TABLE public.%I ENABLE ALWAYS TRIGGER api_text_bound', t.relname);
    END LOOP;
END
$$;
