-- Saving a new bill and changing a stored one, as the program writes them in a file (BillSaver,
-- BillNumbering, StockPosting, WarehouseStock). The caller sends the bill's date, its number as
-- typed, the values of its layout's head fields and lines keyed by their columns; the function
-- sets the maker, the status, the checker, the kind, the period, the id and the numbers itself.

-- The characters the program takes off either end of a bill number.
CREATE FUNCTION api.number_spaces() RETURNS text
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    RETURN chr(9) || chr(10) || chr(11) || chr(12) || chr(13) || chr(32) || chr(133) || chr(160) || chr(5760)
           || chr(8192) || chr(8193) || chr(8194) || chr(8195) || chr(8196) || chr(8197) || chr(8198) || chr(8199)
           || chr(8200) || chr(8201) || chr(8202) || chr(8232) || chr(8233) || chr(8239) || chr(8287) || chr(12288);
END
$$;

-- Whether two bill numbers are one: equal without regard to ASCII case.
CREATE FUNCTION api.same_number(p_a text, p_b text) RETURNS boolean
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    RETURN translate(p_a, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')
           = translate(p_b, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz');
END
$$;

-- Whether a stored bill other than `p_except` carries the number `p_number` (api.same_number),
-- spaces at either end of the stored one aside: a bill of kind `p_kind`, or of any kind where it
-- is NULL. Each range is a look through the case-blind index on the number: the number followed
-- by a space, or a number that begins with one.
CREATE FUNCTION api.number_carried(p_number text, p_kind integer, p_except bigint) RETURNS boolean
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    spaces text := api.number_spaces();
    folded text := translate(p_number, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz');
BEGIN
    RETURN EXISTS (
        SELECT 1 FROM icstockbill AS b
        WHERE ((b.fbillno COLLATE public.nocase >= p_number AND b.fbillno COLLATE public.nocase < p_number || '!')
               OR (b.fbillno COLLATE public.nocase >= p_number || chr(133) AND b.fbillno COLLATE public.nocase < p_number || chr(161))
               OR (b.fbillno COLLATE public.nocase >= p_number || chr(5760) AND b.fbillno COLLATE public.nocase < p_number || chr(12289))
               OR (b.fbillno COLLATE public.nocase < '!')
               OR (b.fbillno COLLATE public.nocase >= chr(133) AND b.fbillno COLLATE public.nocase < chr(161))
               OR (b.fbillno COLLATE public.nocase >= chr(5760) AND b.fbillno COLLATE public.nocase < chr(12289)))
          AND translate(btrim(b.fbillno, spaces), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') = folded
          AND (p_kind IS NULL OR b.ftrantype + 0 = p_kind) AND b.finterid <> p_except);
END
$$;

-- The numbering pattern `p_pattern` with the date applied: 月, 日, then 年 with `p_digits` digits.
CREATE FUNCTION api.dated_pattern(p_pattern text, p_digits integer, p_date date) RETURNS text
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF p_digits NOT BETWEEN 0 AND 4 THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = format('服务器拒绝了这项操作：年份位数 %s 无效，只能是 0 到 4。请在“单据编号管理”中改正后再保存。', p_digits);
    END IF;
    RETURN replace(replace(replace(p_pattern, '月', to_char(p_date, 'MM')), '日', to_char(p_date, 'DD')), '年',
                   right(lpad(extract(year FROM p_date)::text, 4, '0'), p_digits));
END
$$;

-- The dated pattern `p_dated` with the running number `p_n` in it, zeros before it up to `p_width`.
CREATE FUNCTION api.numbered(p_dated text, p_n bigint, p_width integer) RETURNS text
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    RETURN replace(p_dated, '序号', CASE WHEN length(p_n::text) >= p_width THEN p_n::text ELSE lpad(p_n::text, p_width, '0') END);
END
$$;

-- Takes the running number and the number of a new bill of kind `p_kind` dated `p_date`, as the
-- program draws it: with `p_typed`, that number, on the freed running number that gives it or
-- else the counter's next that no stored bill carries and no freed entry waits for; without it,
-- the first freed number (where `p_reuse`) no stored bill carries, else the first after the
-- counter no stored bill carries. Moves the counter and drops the freed entries passed over and
-- taken. `repeats` where a pattern without 序号 gives a number a stored bill carries: then
-- nothing is written.
CREATE FUNCTION api.take_number(p_kind integer, p_date date, p_typed text, p_reuse boolean)
    RETURNS TABLE (serial text, billno text, repeats boolean)
    LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    numbering record;
    dated text;
    freed bigint[];
    passed bigint[] := '{}';
    taken bigint;
    n bigint;
BEGIN
    SELECT m.fpreletter, m.fbillno AS counter, m.flength AS width, coalesce(m.fylength, 2) AS digits INTO numbering
    FROM tblmaxbillno AS m WHERE m.ftypeid = p_kind;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = format('服务器拒绝了这项操作：单据类型 %s 没有编号设置，单据不能保存。请在“单据编号管理”中设置后再保存。', p_kind);
    END IF;
    dated := api.dated_pattern(coalesce(numbering.fpreletter, ''), numbering.digits, p_date);
    SELECT coalesce(array_agg(a.finterid ORDER BY coalesce(a.fposition, a.finterid), a.finterid), '{}') INTO freed
    FROM tblbillnoadd AS a WHERE a.ftypeid = p_kind;
    IF p_typed IS NOT NULL THEN
        SELECT f INTO taken FROM unnest(freed) WITH ORDINALITY AS u(f, place)
        WHERE api.same_number(api.numbered(dated, f, numbering.width), p_typed) ORDER BY place LIMIT 1;
    ELSIF p_reuse THEN
        FOREACH n IN ARRAY freed LOOP
            IF NOT api.number_carried(api.numbered(dated, n, numbering.width), p_kind, 0) THEN
                taken := n;
                EXIT;
            END IF;
            passed := passed || n;
        END LOOP;
    END IF;
    repeats := false;
    IF taken IS NULL THEN
        n := numbering.counter + 1;
        LOOP
            WHILE position('序号' IN dated) > 0 AND api.number_carried(api.numbered(dated, n, numbering.width), p_kind, 0) LOOP
                n := n + 1;
            END LOOP;
            EXIT WHEN p_typed IS NULL OR NOT n = ANY (freed);
            n := n + 1;
        END LOOP;
        repeats := p_typed IS NULL AND position('序号' IN dated) = 0
                   AND api.number_carried(api.numbered(dated, n, numbering.width), p_kind, 0);
    ELSE
        n := taken;
    END IF;
    serial := api.numbered('序号', n, numbering.width);
    billno := coalesce(p_typed, api.numbered(dated, n, numbering.width));
    IF NOT repeats THEN
        IF taken IS NULL THEN
            UPDATE tblmaxbillno AS m SET fbillno = n WHERE m.ftypeid = p_kind;
        END IF;
        DELETE FROM tblbillnoadd AS a WHERE a.ftypeid = p_kind AND a.finterid = ANY (passed || n);
    END IF;
    RETURN NEXT;
END
$$;

-- Refuses the names `p_names` where one is no column of table `p_table`, naming it.
CREATE FUNCTION api.check_columns(p_table regclass, p_names text[]) RETURNS void
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    unknown text;
BEGIN
    SELECT n INTO unknown FROM unnest(p_names) AS n
    WHERE NOT EXISTS (SELECT 1 FROM pg_attribute AS a
                      WHERE a.attrelid = p_table AND a.attnum > 0 AND NOT a.attisdropped AND a.attname = lower(n))
    LIMIT 1;
    IF unknown IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = '42703',
            MESSAGE = format('服务器拒绝了这项操作：%s 中没有字段 %s。请在单据格式设计中改正这个字段后再保存。',
                             (SELECT c.relname FROM pg_class AS c WHERE c.oid = p_table), unknown);
    END IF;
END
$$;

-- Refuses the head `p_head` or the lines `p_lines` of a bill where they name a field that is no
-- column of its table, naming it. The writes find such a name themselves; this names it for the
-- operator where they failed.
CREATE FUNCTION api.name_unknown_column(p_head jsonb, p_lines jsonb) RETURNS void
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
    PERFORM api.check_columns('icstockbill', ARRAY(SELECT jsonb_object_keys(p_head)));
    PERFORM api.check_columns('icstockbillentry', (SELECT array_agg(DISTINCT e) FROM jsonb_array_elements(p_lines) AS l, jsonb_object_keys(l) AS e));
END
$$;

-- The values `p_given` (an object keyed by column names), keyed by the names in lower case,
-- without those named in `p_server`, which the server sets. A name that is no column of the
-- table is refused by the write (api.name_unknown_column).
CREATE FUNCTION api.table_values(p_given jsonb, p_server text[]) RETURNS jsonb
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF jsonb_typeof(p_given) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：单据的内容不完整。请重新打开单据后再保存。';
    END IF;
    RETURN (SELECT coalesce(jsonb_object_agg(lower(g.key), g.value), '{}') FROM jsonb_each(p_given) AS g
            WHERE lower(g.key) <> ALL (p_server));
END
$$;

-- The columns of `p_row` (as table_values keeps them), each as an identifier, joined by commas.
CREATE FUNCTION api.column_list(p_row jsonb) RETURNS text
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    RETURN (SELECT string_agg(quote_ident(k), ',' ORDER BY k) FROM jsonb_object_keys(p_row) AS k);
END
$$;

-- The lines `p_lines` (an array of objects keyed by columns) as a bill stores them, in their
-- order, each with its id from `p_entries` where that is above 0, else the next from `p_next`.
-- Refused where a line names goods the set does not have, or, in a bill of kind `p_kind` other
-- than a count, gives a quantity of none or 0.
CREATE FUNCTION api.bill_lines(p_kind integer, p_lines jsonb, p_entries jsonb, p_next integer) RETURNS jsonb
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    kept jsonb;
    bad record;
BEGIN
    IF jsonb_typeof(p_lines) IS DISTINCT FROM 'array' OR jsonb_array_length(p_lines) = 0
       OR EXISTS (SELECT 1 FROM jsonb_array_elements(p_lines) AS l WHERE jsonb_typeof(l) <> 'object') THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：单据没有明细。请录入明细后再保存。';
    END IF;
    -- Each line's fields in one pass over them all, grouped back into their lines.
    SELECT jsonb_agg(k.kept || jsonb_build_object('forderid', k.place,
                                                  'fentryid', CASE WHEN k.given > 0 THEN k.given ELSE p_next + k.earlier END)
                     ORDER BY k.place) INTO kept
    FROM (SELECT g.place, g.kept, g.given, count(*) FILTER (WHERE g.given <= 0) OVER (ORDER BY g.place ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)
                 AS earlier
          FROM (SELECT l.place,
                       coalesce(jsonb_object_agg(lower(e.key), e.value) FILTER (WHERE lower(e.key) NOT IN ('finterid', 'forderid', 'fentryid')),
                                '{}') AS kept,
                       CASE WHEN coalesce(p_entries ->> (l.place::integer - 1), '') ~ '^[0-9]{1,9}$'
                            THEN (p_entries ->> (l.place::integer - 1))::integer ELSE 0 END AS given
                FROM jsonb_array_elements(p_lines) WITH ORDINALITY AS l(value, place)
                LEFT JOIN LATERAL jsonb_each(l.value) AS e ON true
                GROUP BY l.place) AS g) AS k;
    -- Each line's goods looked up by their id, one line at a time.
    SELECT l.place, l.value ->> 'fitemid' AS goods, i.found IS NULL AS unknown INTO bad
    FROM jsonb_array_elements(kept) WITH ORDINALITY AS l(value, place)
    LEFT JOIN LATERAL (SELECT true AS found FROM icitem AS c
                       WHERE c.fitemid = CASE WHEN l.value ->> 'fitemid' ~ '^[0-9]{1,9}$' THEN (l.value ->> 'fitemid')::integer END
                       LIMIT 1) AS i ON true
    WHERE i.found IS NULL
       OR (p_kind <> 5 AND l.value -> 'fqty' IS NOT NULL AND coalesce(l.value ->> 'fqty', '') ~ '^[-+]?0*[.]?0*([eE].*)?$')
    ORDER BY l.place LIMIT 1;
    IF bad.unknown THEN
        RAISE EXCEPTION USING ERRCODE = '23503',
            MESSAGE = format('服务器拒绝了这项操作：第%s条明细的货品（内码 %s）在账套中不存在，可能已被删除。请重新选择这一行的货品后再保存。',
                             bad.place, coalesce(bad.goods, ''));
    END IF;
    IF bad.place IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = '23514',
            MESSAGE = format('服务器拒绝了这项操作：第%s条明细的数量不能为空或为零。请填写数量后再保存。', bad.place);
    END IF;
    RETURN kept;
END
$$;

-- The values the columns of table `p_table` take where a write names them not, as one row keyed
-- by column; worked out once a session and again where the table's columns or their defaults
-- change. The writes start each row from it, so they need no statement made for the columns sent.
CREATE FUNCTION api.column_defaults(p_table regclass) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    kept text := current_setting('pelvan.defaults_' || p_table::oid, true);
    shape text;
    defaults jsonb;
BEGIN
    SELECT c.xmin || ':' || c.relnatts || ':'
           || coalesce((SELECT string_agg(d.xmin || '.' || d.adnum, ',') FROM pg_attrdef AS d WHERE d.adrelid = c.oid), '')
    INTO shape FROM pg_class AS c WHERE c.oid = p_table;
    IF kept LIKE shape || '|%' THEN
        RETURN substr(kept, length(shape) + 2)::jsonb;
    END IF;
    EXECUTE (SELECT format('SELECT jsonb_build_object(%s)',
                           string_agg(format('%L, %s', a.attname, coalesce(pg_get_expr(d.adbin, d.adrelid), 'NULL')), ','))
             FROM pg_attribute AS a LEFT JOIN pg_attrdef AS d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
             WHERE a.attrelid = p_table AND a.attnum > 0 AND NOT a.attisdropped)
    INTO defaults;
    PERFORM set_config('pelvan.defaults_' || p_table::oid, shape || '|' || defaults::text, false);
    RETURN defaults;
END
$$;

-- Refuses the rows `p_rows` (objects keyed by columns in lower case) where one names a field that
-- is no column of the table whose row of defaults is `p_defaults`; the caller names it
-- (api.name_unknown_column).
CREATE FUNCTION api.check_fields(p_defaults jsonb, p_rows jsonb) RETURNS void
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_rows) AS r, jsonb_object_keys(r) AS k WHERE p_defaults -> k IS NULL) THEN
        RAISE EXCEPTION USING ERRCODE = '42703', MESSAGE = '服务器拒绝了这项操作：单据中有账套里没有的字段。请在单据格式设计中改正后再保存。';
    END IF;
END
$$;

-- Writes the lines `p_lines` (as bill_lines gives them) as bill `p_bill`'s, the columns they do
-- not name at their defaults; answers their ids, in their order.
CREATE FUNCTION api.write_lines(p_bill bigint, p_lines jsonb) RETURNS text
    LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    defaults jsonb := api.column_defaults('icstockbillentry') || jsonb_build_object('finterid', p_bill);
    ids text;
BEGIN
    PERFORM api.check_fields(defaults, p_lines);
    WITH written AS (INSERT INTO icstockbillentry
                     SELECT * FROM jsonb_populate_recordset(jsonb_populate_record(NULL::icstockbillentry, defaults), p_lines)
                     RETURNING icstockbillentry.fentryid, icstockbillentry.forderid)
    SELECT string_agg(w.fentryid::text, ',' ORDER BY w.forderid) INTO ids FROM written AS w;
    RETURN ids;
END
$$;

-- What a save took below zero: the items of bill `p_bill` (moving stock with `p_sign`) whose stock
-- is below zero, and with a default warehouse `p_default` the places the save lowered below zero.
-- `p_refusing`: the items the save lowered, what changing the bill gave back first
-- (`p_items`/`p_taken`: what returning its old lines took) counted in; otherwise every item of
-- the bill below zero, with what its lines take. The places count what returning the old lines
-- took from each (`p_place_items`, `p_places`, `p_place_taken`). `lowered`: the save lowered it.
CREATE FUNCTION api.save_shortages(p_bill bigint, p_sign integer, p_default bigint, p_refusing boolean,
                                   p_items integer[], p_taken double precision[],
                                   p_place_items integer[], p_places bigint[], p_place_taken double precision[])
    RETURNS TABLE (fitemid integer, fnumber text, fname text, fmodel text, funit text, ftaken double precision,
                   fqty double precision, fplace text, lowered boolean)
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
    RETURN QUERY
    SELECT r.fitemid, r.fnumber, r.fname, r.fmodel, r.funit, r.taken, r.fqty, r.place, r.lowered FROM (
        SELECT s.fitemid, coalesce(c.fnumber, '')::text AS fnumber, coalesce(c.fname, '')::text AS fname,
               coalesce(c.fmodel, '')::text AS fmodel, coalesce(c.funit, '')::text AS funit, public.round(t.qty, 6) AS taken, s.fqty, NULL::text AS place,
               public.round(t.qty, 6) > 0 AS lowered, 0 AS warehouses, ''::text AS placenumber
        FROM (SELECT u.fitemid, public.total(u.qty) AS qty
              FROM (SELECT e.fitemid, public.round(-p_sign * public.total(e.fqty), 6) AS qty
                    FROM icstockbillentry AS e WHERE e.finterid = p_bill GROUP BY e.fitemid
                    UNION ALL
                    SELECT g.i, g.q FROM unnest(p_items, p_taken) AS g(i, q) WHERE p_refusing) AS u
              GROUP BY u.fitemid) AS t
        JOIN tbltimestock AS s ON s.fitemid = t.fitemid LEFT JOIN icitem AS c ON c.fitemid = s.fitemid
        WHERE public.round(s.fqty, 6) < 0 AND (NOT p_refusing OR public.round(t.qty, 6) > 0)
        UNION ALL
        SELECT p.fitemid, coalesce(c.fnumber, '')::text, coalesce(c.fname, '')::text, coalesce(c.fmodel, '')::text,
               coalesce(c.funit, '')::text, public.round(t.qty, 6), p.fqty, coalesce(w.fname, '')::text, true, 1,
               coalesce(w.fnumber, '')::text
        FROM (SELECT u.fitemid, u.fstockid, public.total(u.qty) AS qty
              FROM (SELECT m.fitemid, m.fstockid, -m.fqty AS qty FROM api.bill_places(p_bill, p_default) AS m
                    UNION ALL
                    SELECT g.i, g.s, g.q FROM unnest(p_place_items, p_places, p_place_taken) AS g(i, s, q)) AS u
              WHERE p_default <> 0 GROUP BY u.fitemid, u.fstockid) AS t
        JOIN tblwarehousestock AS p ON p.fitemid = t.fitemid AND p.fstockid = t.fstockid
        LEFT JOIN icitem AS c ON c.fitemid = p.fitemid LEFT JOIN tblstock AS w ON w.fitemid = p.fstockid
        WHERE public.round(p.fqty, 6) < 0 AND public.round(t.qty, 6) > 0) AS r
    ORDER BY r.warehouses, r.fnumber, r.fitemid, r.placenumber;
END
$$;

-- The refusal or question about stock below zero after bill `p_bill` was written: where the set
-- forbids negative stock, the places the save lowered below zero (reason 4); otherwise, with
-- `p_ask` 2 every item of the bill below zero and the places lowered (reason 5), with 1 the same
-- only where the save lowered one, in the rows of a save's answer. No row where none is.
CREATE FUNCTION api.stock_refusal(p_bill bigint, p_sign integer, p_default bigint, p_ask integer,
                                  p_items integer[], p_taken double precision[],
                                  p_place_items integer[], p_places bigint[], p_place_taken double precision[])
    RETURNS TABLE (reason integer, finterid bigint, fbillnumber text, fbillno text, fentryids text, closed text,
                   fitemid integer, fnumber text, fname text, fmodel text, funit text, ftaken double precision,
                   fqty double precision, fplace text)
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    forbids boolean := api.parameter(42) = 1;
BEGIN
    IF NOT forbids AND p_ask = 0 THEN
        RETURN;
    END IF;
    -- Only what the save takes out can take stock below zero: an issue's or a transfer's lines, a
    -- receipt's red ones, and what returning a changed bill's old lines took.
    IF (forbids OR p_ask = 1)
       AND NOT EXISTS (SELECT 1 FROM icstockbillentry AS e JOIN icstockbill AS h ON h.finterid = e.finterid
                       WHERE e.finterid = p_bill AND CASE WHEN h.ftrantype = 9 THEN e.fqty ELSE -p_sign * e.fqty END > 0)
       AND NOT EXISTS (SELECT 1 FROM unnest(p_taken || p_place_taken) AS t(q) WHERE t.q > 0) THEN
        RETURN;
    END IF;
    RETURN QUERY
    WITH short AS (SELECT s.*
                   FROM ROWS FROM (api.save_shortages(p_bill, p_sign, p_default, forbids, p_items, p_taken,
                                                      p_place_items, p_places, p_place_taken))
                        WITH ORDINALITY AS s(fitemid, fnumber, fname, fmodel, funit, ftaken, fqty, fplace, lowered, place))
    SELECT CASE WHEN forbids THEN 4 ELSE 5 END, NULL::bigint, NULL::text, NULL::text, NULL::text, NULL::text,
           s.fitemid, s.fnumber, s.fname, s.fmodel, s.funit, s.ftaken, s.fqty, s.fplace
    FROM short AS s
    WHERE forbids OR p_ask = 2 OR EXISTS (SELECT 1 FROM short AS l WHERE l.lowered)
    ORDER BY s.place;
END
$$;

-- Refuses a bill date that is no date, and answers it.
CREATE FUNCTION api.bill_date(p_date text) RETURNS date
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF p_date ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
        RETURN to_date(p_date, 'YYYY-MM-DD');
    END IF;
    RAISE EXCEPTION USING ERRCODE = '22007', MESSAGE = format('服务器拒绝了这项操作：单据日期“%s”不是日期。请改正单据日期后再保存。', p_date);
END
$$;

-- The typed number `p_number` without spaces at either end where the set's numbers are typed,
-- refused where it is empty; NULL where the program draws them.
CREATE FUNCTION api.typed_number(p_number text) RETURNS text
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    typed text := btrim(coalesce(p_number, ''), api.number_spaces());
BEGIN
    IF api.parameter(7) <> 1 THEN
        RETURN NULL;
    END IF;
    IF typed = '' THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：请输入单据编号后再保存。';
    END IF;
    RETURN typed;
END
$$;

-- The head columns a save of a bill sets itself, whatever the caller sends.
CREATE FUNCTION api.server_head_columns() RETURNS text[]
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    RETURN ARRAY['finterid', 'fbillno', 'fbillnumber', 'fdate', 'fyear', 'fperiod', 'ftrantype', 'fstatus', 'fcancellation',
                 'frob', 'foperator', 'fchecker'];
END
$$;

-- The head's values `p_head` of a bill of kind `p_kind`, as table_values keeps them, refused where
-- a text field its layout requires is empty or spaces, or where a transfer's two warehouses are
-- one. (A lookup field is required of what the operator typed in it, which the program checks.)
CREATE FUNCTION api.bill_head(p_kind integer, p_head jsonb) RETURNS jsonb
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    head jsonb := api.table_values(p_head, api.server_head_columns());
    missing text;
BEGIN
    SELECT left(f.fcaption, length(f.fcaption) - 1) INTO missing FROM tblbillinfo AS f
    WHERE f.ftypeid = p_kind AND f.fcannull = 0 AND coalesce(f.ffieldname, '') <> '' AND coalesce(f.fitemclassid, 0) = 0
      AND btrim(coalesce(head ->> lower(f.ffieldname), ''), api.number_spaces()) = ''
    ORDER BY f.findex LIMIT 1;
    IF missing IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = '23502', MESSAGE = format('服务器拒绝了这项操作：%s不能为空。请填写后再保存。', missing);
    END IF;
    IF coalesce(head ->> 'fstockid1', '0') NOT IN ('0', '') AND head ->> 'fstockid1' = head ->> 'fstockid2' THEN
        RAISE EXCEPTION USING ERRCODE = '23514',
            MESSAGE = '服务器拒绝了这项操作：调出和调入不能是同一个仓库。请另选一个仓库后再保存。';
    END IF;
    RETURN head;
END
$$;

-- Saves a new bill of kind `p_kind` as the logged-in operator, who needs the kind's writing
-- right: dated `p_date` (ISO), red where `p_red`, numbered `p_number` where the set's numbers are
-- typed, with the head's values `p_head` and the lines `p_lines` (objects keyed by columns).
-- `p_key` is the save's key (tblWriteKey), which is given the bill where no bill has it yet; `p_ask`
-- as api.stock_refusal.
-- Answers reason 0 with the bill's id, running number, number and line ids where it is written;
-- else why not, and nothing is written: -1 no such bill, 1 checked, 2 cancelled, 3 the closed
-- period `closed` the date lies in, 4 negative stock refused and 5 asked about (a row each item
-- or place, as api.move_bills lists them), 6 the typed number is carried by another bill, 7 the
-- number the pattern gives is carried (`fbillno`).
CREATE FUNCTION api.save_bill(p_kind integer, p_date text, p_red boolean, p_number text, p_head jsonb, p_lines jsonb,
                              p_key text, p_ask integer)
    RETURNS TABLE (reason integer, finterid bigint, fbillnumber text, fbillno text, fentryids text, closed text,
                   fitemid integer, fnumber text, fname text, fmodel text, funit text, ftaken double precision,
                   fqty double precision, fplace text)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with(api.kind_right(p_kind, '01'));
    dated date := api.bill_date(p_date);
    typed text := api.typed_number(p_number);
    default_stock bigint := api.parameter(47);
    sign integer := api.kind_sign(p_kind);
    head jsonb;
    lines jsonb;
    number record;
    id bigint;
    defaults jsonb;
BEGIN
    PERFORM api.check_write_key(p_key) WHERE p_key <> '';
    closed := CASE WHEN default_stock <> 0 THEN api.closed_period(p_date) END;
    IF closed IS NOT NULL THEN
        reason := 3;
        RETURN NEXT;
        RETURN;
    END IF;
    head := api.bill_head(p_kind, p_head);
    lines := api.bill_lines(p_kind, p_lines, '[]', 1);
    IF typed IS NOT NULL AND api.number_carried(typed, NULL, 0) THEN
        reason := 6;
        RETURN NEXT;
        RETURN;
    END IF;
    -- The turn new bills take their ids and numbers in, held to the commit: the work after it is
    -- the server's alone, with nothing waiting on the network.
    PERFORM pg_advisory_xact_lock(88396541616495);
    BEGIN
        SELECT * INTO number FROM api.take_number(p_kind, dated, typed, api.parameter(19) = 1);
        IF number.repeats THEN
            reason := 7;
            fbillno := number.billno;
            RETURN NEXT;
            RETURN;
        END IF;
        UPDATE tblmaxnum AS m SET fmaxnum = m.fmaxnum + 1 WHERE m.ftablename = 'ICStockBill' RETURNING m.fmaxnum INTO id;
        IF id IS NULL THEN
            id := 1;
            INSERT INTO tblmaxnum (ftablename, fmaxnum) VALUES ('ICStockBill', id);
        END IF;
        head := head || jsonb_build_object('finterid', id, 'fbillnumber', number.serial, 'fbillno', number.billno, 'fdate', p_date,
                                           'fyear', api.parameter(4), 'fperiod', api.parameter(5), 'ftrantype', p_kind,
                                           'fstatus', 0, 'fcancellation', 0, 'frob', CASE WHEN p_red THEN 1 ELSE 0 END,
                                           'foperator', who, 'fchecker', 0);
        defaults := api.column_defaults('icstockbill');
        PERFORM api.check_fields(defaults, jsonb_build_array(head));
        INSERT INTO icstockbill SELECT * FROM jsonb_populate_record(jsonb_populate_record(NULL::icstockbill, defaults), head);
        fentryids := api.write_lines(id, lines);
        PERFORM api.post_bill(id, sign, 1, default_stock);
        DELETE FROM tbltimestock AS s WHERE s.fqty = 0 AND s.famount = 0
            AND s.fitemid IN (SELECT e.fitemid FROM icstockbillentry AS e WHERE e.finterid = id);
        RETURN QUERY SELECT * FROM api.stock_refusal(id, sign, default_stock, p_ask, '{}', '{}', '{}', '{}', '{}');
        IF FOUND THEN
            -- Undoes the writes, the numbering's too, and keeps the rows to answer with.
            RAISE EXCEPTION USING ERRCODE = 'P0004';
        END IF;
        IF p_key <> '' THEN
            INSERT INTO tblwritekey (fkey, fbill) VALUES (p_key, id) ON CONFLICT (fkey) DO UPDATE SET fbill = excluded.fbill
                WHERE tblwritekey.fbill IS NULL;
        END IF;
    EXCEPTION WHEN assert_failure THEN
        RETURN;
    WHEN undefined_column OR feature_not_supported THEN
        PERFORM api.name_unknown_column(p_head, p_lines);
        RAISE;
    END;
    reason := 0;
    finterid := id;
    fbillnumber := number.serial;
    fbillno := number.billno;
    RETURN NEXT;
END
$$;

-- Changes the stored bill `p_bill` as the logged-in operator, who needs its kind's writing right:
-- a bill neither checked nor cancelled, dated `p_date`, with the head's values `p_head` and the
-- lines `p_lines`, each line keeping its id from `p_entries` where above 0. Its number becomes
-- `p_number` where the set's numbers are typed. `p_ask` as api.stock_refusal.
CREATE FUNCTION api.change_bill(p_bill bigint, p_date text, p_number text, p_head jsonb, p_lines jsonb, p_entries jsonb,
                                p_ask integer)
    RETURNS TABLE (reason integer, finterid bigint, fbillnumber text, fbillno text, fentryids text, closed text,
                   fitemid integer, fnumber text, fname text, fmodel text, funit text, ftaken double precision,
                   fqty double precision, fplace text)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    bill record;
    who integer;
    typed text;
    default_stock bigint := api.parameter(47);
    sign integer;
    head jsonb;
    lines jsonb;
    given record;
    places record;
BEGIN
    SELECT b.ftrantype, b.fstatus, b.fcancellation, b.fbillno, b.fbillnumber INTO bill
    FROM icstockbill AS b WHERE b.finterid = p_bill FOR UPDATE;
    IF NOT FOUND THEN
        reason := -1;
        RETURN NEXT;
        RETURN;
    END IF;
    who := api.operator_with(api.kind_right(bill.ftrantype, '01'));
    PERFORM api.bill_date(p_date);
    typed := api.typed_number(p_number);
    sign := api.kind_sign(bill.ftrantype);
    reason := CASE WHEN typed IS NOT NULL AND api.number_carried(typed, NULL, p_bill) THEN 6
                   WHEN bill.fstatus <> 0 THEN 1 WHEN bill.fcancellation <> 0 THEN 2 END;
    closed := CASE WHEN reason IS NULL AND default_stock <> 0 THEN api.closed_period(p_date) END;
    IF reason IS NOT NULL OR closed IS NOT NULL THEN
        reason := coalesce(reason, 3);
        RETURN NEXT;
        RETURN;
    END IF;
    head := api.bill_head(bill.ftrantype, p_head)
            || jsonb_build_object('fdate', p_date, 'fbillno', coalesce(typed, bill.fbillno), 'foperator', who);
    lines := api.bill_lines(bill.ftrantype, p_lines, coalesce(p_entries, '[]'),
                            (SELECT coalesce(max(e.fentryid), 0) + 1 FROM icstockbillentry AS e WHERE e.finterid = p_bill));
    -- What returning the old lines takes, from the company's stock and from each place.
    SELECT coalesce(array_agg(o.fitemid), '{}') AS items, coalesce(array_agg(o.qty), '{}') AS taken INTO given
    FROM (SELECT e.fitemid, public.round(sign * public.total(e.fqty), 6) AS qty
          FROM icstockbillentry AS e WHERE e.finterid = p_bill GROUP BY e.fitemid) AS o;
    SELECT coalesce(array_agg(m.fitemid), '{}') AS items, coalesce(array_agg(m.fstockid), '{}') AS places,
           coalesce(array_agg(m.qty), '{}') AS taken INTO places
    FROM (SELECT b.fitemid, b.fstockid, public.total(b.fqty) AS qty FROM api.bill_places(p_bill, default_stock) AS b
          WHERE default_stock <> 0 GROUP BY b.fitemid, b.fstockid) AS m;
    BEGIN
        PERFORM api.post_bill(p_bill, -sign, -1, default_stock);
        EXECUTE format('UPDATE icstockbill AS b SET (%1$s) = (SELECT %1$s FROM jsonb_populate_record(NULL::icstockbill, $1)) '
                       'WHERE b.finterid = $2', api.column_list(head))
        USING head, p_bill;
        DELETE FROM icstockbillentry AS e WHERE e.finterid = p_bill;
        fentryids := api.write_lines(p_bill, lines);
        PERFORM api.post_bill(p_bill, sign, 1, default_stock);
        DELETE FROM tbltimestock AS s WHERE s.fqty = 0 AND s.famount = 0;
        RETURN QUERY SELECT * FROM api.stock_refusal(p_bill, sign, default_stock, p_ask, given.items, given.taken,
                                                     places.items, places.places, places.taken);
        IF FOUND THEN
            RAISE EXCEPTION USING ERRCODE = 'P0004';
        END IF;
    EXCEPTION WHEN assert_failure THEN
        RETURN;
    WHEN undefined_column OR feature_not_supported THEN
        PERFORM api.name_unknown_column(p_head, p_lines);
        RAISE;
    END;
    reason := 0;
    finterid := p_bill;
    fbillnumber := bill.fbillnumber;
    fbillno := coalesce(typed, bill.fbillno);
    RETURN NEXT;
END
$$;
