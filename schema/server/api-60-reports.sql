-- What the reports keep: the print margins of each report, which any logged-in operator sets
-- as the report's print setup, the print templates of the reports, which the designer's right
-- (W02) writes, and the operator-defined reports with their keys, written as the program writes
-- them in a file (SelfReportStore, ReportKeyStore) for an operator with the right R03.
-- A report's margins and template are kept by its id, which the program's reports take from 0
-- to 199: one row each at most, so no flood of made-up ids fills the server.

-- Refuses the report id `p_id` where it is none the program's reports have.
CREATE FUNCTION api.check_report_id(p_id integer) RETURNS void
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    IF NOT coalesce(p_id BETWEEN 0 AND 199, false) THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = '服务器拒绝了这项操作：报表的编号不对（本程序的报表编号是 0 到 199）。请重新打开报表后再做。';
    END IF;
END
$$;

-- Keeps the margins (0 to 20,000 twips, beyond a page's width) and orientation (0 portrait, 1
-- landscape) of the printouts of report `p_type`.
CREATE FUNCTION api.store_print_margins(p_type integer, p_left integer, p_right integer, p_top integer, p_bottom integer,
                                        p_orientation integer) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator();
BEGIN
    PERFORM api.check_report_id(p_type);
    IF p_orientation NOT IN (0, 1)
       OR EXISTS (SELECT 1 FROM unnest(ARRAY[p_left, p_right, p_top, p_bottom]) AS m(margin) WHERE m.margin NOT BETWEEN 0 AND 20000) THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = '服务器拒绝了这项操作：打印的页边距或纸张方向不对（页边距 0 到 20000，方向只能是纵向或横向）。请在打印设置中改正后再保存。';
    END IF;
    PERFORM api.take_turn(false);
    DELETE FROM tblprintinfo WHERE ftypeid = p_type;
    INSERT INTO tblprintinfo (ftypeid, fleft, fright, ftop, fbottom, forientation)
    VALUES (p_type, p_left, p_right, p_top, p_bottom, p_orientation);
END
$$;

-- Keeps the print template `p_content` of report `p_id`, which the designer opened from the
-- report's window writes for an operator with the designer's right (W02), as the program
-- writes it in a file (PrintTemplateStore): the row's names stay, an id without a row gets one
-- with them empty. A template is at most 256 KB (the program's own are about 10 KB). The
-- bills' templates are the owner's.
CREATE FUNCTION api.store_report_template(p_id integer, p_content bytea) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('W02');
BEGIN
    PERFORM api.check_report_id(p_id);
    IF octet_length(p_content) > 262144 THEN
        RAISE EXCEPTION USING ERRCODE = '54000',
            MESSAGE = '服务器拒绝了这项操作：打印模板超过了 256 KB，没有保存。请删去模板中用不到的内容后再保存。';
    END IF;
    PERFORM api.take_turn(false);
    UPDATE tblreportprint SET fcontent = p_content WHERE finterid = p_id;
    IF NOT FOUND THEN
        INSERT INTO tblreportprint (finterid, ffilename, freportname, fcontent) VALUES (p_id, '', '', p_content);
    END IF;
END
$$;

-- Adds (`p_noid` 0) or rewrites the report `p_noid` with its name, SQL text and template; a
-- report deleted meanwhile is written again under its id. Returns its id.
CREATE FUNCTION api.save_self_report(p_noid bigint, p_name text, p_sql text, p_template bytea) RETURNS bigint
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('R03');
    id bigint := p_noid;
BEGIN
    PERFORM api.take_turn(false);
    IF id = 0 THEN
        id := (SELECT coalesce(max(r.noid), 0) + 1 FROM tblselfreport AS r);
    END IF;
    INSERT INTO tblselfreport (noid, freportname, freporttype, fsql, fmodulename)
    VALUES (id, trim(p_name), '1', trim(p_sql), p_template)
    ON CONFLICT (noid) DO UPDATE SET freportname = excluded.freportname, freporttype = excluded.freporttype,
                                     fsql = excluded.fsql, fmodulename = excluded.fmodulename;
    RETURN id;
END
$$;

CREATE FUNCTION api.remove_self_report(p_noid bigint) RETURNS void
    LANGUAGE sql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$ SELECT api.operator_with('R03'); SELECT api.take_turn(false); DELETE FROM tblselfreport WHERE noid = p_noid $$;

-- Adds (`p_noid` 0) or rewrites the report key `p_noid`; a key deleted meanwhile is written
-- again under its id. Returns its id, or NULL where another key has its text.
CREATE FUNCTION api.save_report_key(p_noid bigint, p_key text, p_name text, p_type integer, p_class integer,
                                    p_field_type integer, p_number_name integer) RETURNS bigint
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('R03');
    id bigint := p_noid;
BEGIN
    PERFORM api.take_turn(false);
    IF EXISTS (SELECT 1 FROM tblreportkey AS k WHERE k.fkey = trim(p_key)::citext AND k.noid <> id) THEN
        RETURN NULL;
    END IF;
    IF id = 0 THEN
        id := (SELECT coalesce(max(k.noid), 0) + 1 FROM tblreportkey AS k);
    END IF;
    INSERT INTO tblreportkey (noid, fkey, fkeyname, ftypeid, fitemclassid, ffieldtype, fnumbername)
    VALUES (id, trim(p_key), trim(p_name), p_type, p_class, p_field_type, p_number_name)
    ON CONFLICT (noid) DO UPDATE SET fkey = excluded.fkey, fkeyname = excluded.fkeyname, ftypeid = excluded.ftypeid,
                                     fitemclassid = excluded.fitemclassid, ffieldtype = excluded.ffieldtype,
                                     fnumbername = excluded.fnumbername;
    RETURN id;
END
$$;

CREATE FUNCTION api.remove_report_key(p_noid bigint) RETURNS void
    LANGUAGE sql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$ SELECT api.operator_with('R03'); SELECT api.take_turn(false); DELETE FROM tblreportkey WHERE noid = p_noid $$;
