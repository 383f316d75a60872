-- Saving a new bill and changing a stored one, as the program writes them in a file (BillSaver,
-- BillNumbering, StockPosting, WarehouseStock). The caller sends the bill's date, its number as
-- typed, the values of its layout's head fields and lines keyed by their columns; the function
-- sets the maker, the status, the checker, the kind, the period, the id and the numbers itself.

-- The characters the program takes off either end of a bill number. The small formulas here are
-- written in SQL and bound to what they name when they are made, so a query that calls one has
-- it worked in, at no cost of a call.
CREATE FUNCTION api.number_spaces() RETURNS text
    LANGUAGE sql IMMUTABLE
RETURN chr(9) || chr(10) || chr(11) || chr(12) || chr(13) || chr(32) || chr(133) || chr(160) || chr(5760)
       || chr(8192) || chr(8193) || chr(8194) || chr(8195) || chr(8196) || chr(8197) || chr(8198) || chr(8199)
       || chr(8200) || chr(8201) || chr(8202) || chr(8232) || chr(8233) || chr(8239) || chr(8287) || chr(12288);

-- Whether two bill numbers are one: equal without regard to ASCII case.
CREATE FUNCTION api.same_number(p_a text, p_b text) RETURNS boolean
    LANGUAGE sql IMMUTABLE
RETURN translate(p_a, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')
       = translate(p_b, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz');

-- Whether a stored bill other than `p_except` carries the number `p_number` (api.same_number),
-- spaces at either end of the stored one aside: a bill of kind `p_kind`, or of any kind where it
-- is NULL. Each range is a look through the case-blind index on the number: the number followed
-- by a space, or a number that begins with one.
CREATE FUNCTION api.number_carried(p_number text, p_kind integer, p_except bigint) RETURNS boolean
    LANGUAGE plpgsql STABLE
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

-- The numbering pattern `p_pattern` with the date applied: 月, 日, then 年 with `p_digits` digits
-- (0 to 4, which api.take_number sees to). Stable as to_char is, so that a query has it worked in.
CREATE FUNCTION api.dated_pattern(p_pattern text, p_digits integer, p_date date) RETURNS text
    LANGUAGE sql STABLE
RETURN replace(replace(replace(p_pattern, '月', to_char(p_date, 'MM')), '日', to_char(p_date, 'DD')), '年',
               right(lpad(extract(year FROM p_date)::text, 4, '0'), p_digits));

-- The dated pattern `p_dated` with the running number `p_n` in it, zeros before it up to `p_width`.
CREATE FUNCTION api.numbered(p_dated text, p_n bigint, p_width integer) RETURNS text
    LANGUAGE sql IMMUTABLE
RETURN replace(p_dated, '序号', CASE WHEN length(p_n::text) >= p_width THEN p_n::text ELSE lpad(p_n::text, p_width, '0') END);

-- The running number and the number of a new bill of kind `p_kind` dated `p_date`, as the
-- program draws it: with `p_typed`, that number, on the freed running number that gives it or
-- else the counter's next that no stored bill carries and no freed entry waits for; without it,
-- the first freed number (where `p_reuse`) no stored bill carries, else the first after the
-- counter no stored bill carries. `repeats` where a pattern without 序号 gives a number a stored
-- bill carries: then nothing is to be written. Otherwise what taking the number writes, which
-- the bill's own statement writes with it: the counter's new value (`counter`, NULL where the
-- number is a freed one) and the freed entries passed over and taken (`dropped`).
CREATE FUNCTION api.take_number(p_kind integer, p_date date, p_typed text, p_reuse boolean,
                                OUT serial text, OUT billno text, OUT repeats boolean, OUT counter bigint, OUT dropped bigint[])
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    numbering record;
    dated text;
    running boolean;
    passed bigint[] := '{}';
    taken bigint;
    n bigint;
BEGIN
    SELECT m.fpreletter, m.fbillno AS counter, m.flength AS width, coalesce(m.fylength, 2) AS digits,
           coalesce((SELECT array_agg(a.finterid ORDER BY coalesce(a.fposition, a.finterid), a.finterid)
                     FROM tblbillnoadd AS a WHERE a.ftypeid = p_kind), '{}') AS freed
    INTO numbering FROM tblmaxbillno AS m WHERE m.ftypeid = p_kind;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = format('服务器拒绝了这项操作：单据类型 %s 没有编号设置，单据不能保存。请在“单据编号管理”中设置后再保存。', p_kind);
    END IF;
    IF numbering.digits NOT BETWEEN 0 AND 4 THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = format('服务器拒绝了这项操作：年份位数 %s 无效，只能是 0 到 4。请在“单据编号管理”中改正后再保存。', numbering.digits);
    END IF;
    dated := api.dated_pattern(coalesce(numbering.fpreletter, ''), numbering.digits, p_date);
    running := position('序号' IN dated) > 0;
    IF p_typed IS NOT NULL THEN
        SELECT f INTO taken FROM unnest(numbering.freed) WITH ORDINALITY AS u(f, place)
        WHERE api.same_number(api.numbered(dated, f, numbering.width), p_typed) ORDER BY place LIMIT 1;
    ELSIF p_reuse THEN
        FOREACH n IN ARRAY numbering.freed LOOP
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
            WHILE running AND api.number_carried(api.numbered(dated, n, numbering.width), p_kind, 0) LOOP
                n := n + 1;
            END LOOP;
            EXIT WHEN p_typed IS NULL OR NOT n = ANY (numbering.freed);
            n := n + 1;
        END LOOP;
        repeats := p_typed IS NULL AND NOT running AND api.number_carried(api.numbered(dated, n, numbering.width), p_kind, 0);
    ELSE
        n := taken;
    END IF;
    serial := api.numbered('序号', n, numbering.width);
    billno := coalesce(p_typed, api.numbered(dated, n, numbering.width));
    counter := CASE WHEN NOT repeats AND taken IS NULL THEN n END;
    dropped := CASE WHEN NOT repeats AND cardinality(numbering.freed) > 0 THEN passed || n ELSE '{}' END;
END
$$;

-- Refuses the names `p_names` where one is no column of table `p_table`, naming it.
CREATE FUNCTION api.check_columns(p_table regclass, p_names text[]) RETURNS void
    LANGUAGE plpgsql STABLE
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

-- The columns of `p_row` (as api.bill_head gives them), each as an identifier, joined by commas.
CREATE FUNCTION api.column_list(p_row jsonb) RETURNS text
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RETURN (SELECT string_agg(quote_ident(k), ',' ORDER BY k) FROM jsonb_object_keys(p_row) AS k);
END
$$;

-- The lines `p_lines` (an array of objects keyed by columns, in any case) as a bill stores them,
-- in their order, keyed in lower case, each with its id from `p_entries` where that is above 0,
-- else the next from `p_next`. `p_names` are the columns (api.bill_columns): a field that is no
-- column is refused, named. Refused where a line names goods the set does not have, where a
-- field of a column of figures `p_figures` (api.figure_columns) is no figure it takes, or, in a
-- bill of kind `p_kind` other than a count, where a line gives a quantity of none or 0.
CREATE FUNCTION api.bill_lines(p_kind integer, p_lines jsonb, p_entries jsonb, p_next integer, p_names text[], p_figures jsonb)
    RETURNS jsonb
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    given jsonb := p_lines;
    shape record;
    entries integer[];
    checked record;
BEGIN
    -- Whether the lines are objects, and whether each names its fields as their columns are
    -- named, as the program names them: such fields are taken as they stand.
    SELECT jsonb_typeof(p_lines) = 'array' AND jsonb_array_length(p_lines) > 0
               AND NOT EXISTS (SELECT 1 FROM jsonb_array_elements(p_lines) AS l WHERE jsonb_typeof(l) <> 'object') AS objects,
           EXISTS (SELECT 1 FROM jsonb_array_elements(p_lines) AS l
                   WHERE CASE WHEN jsonb_typeof(l) = 'object' THEN l - p_names <> '{}' END) AS renamed
    INTO shape WHERE jsonb_typeof(p_lines) = 'array';
    IF shape.objects IS NOT TRUE THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：单据没有明细。请录入明细后再保存。';
    END IF;
    IF shape.renamed THEN
        SELECT jsonb_agg(k.kept ORDER BY k.place) INTO given
        FROM (SELECT l.place, coalesce(jsonb_object_agg(lower(e.key), e.value) FILTER (WHERE e.key IS NOT NULL), '{}') AS kept
              FROM jsonb_array_elements(p_lines) WITH ORDINALITY AS l(value, place)
              LEFT JOIN LATERAL jsonb_each(l.value) AS e ON true
              GROUP BY l.place) AS k;
        PERFORM api.check_columns('icstockbillentry',
                                  ARRAY(SELECT DISTINCT k FROM jsonb_array_elements(p_lines) AS l, jsonb_object_keys(l) AS k));
    END IF;
    -- The ids the lines keep, where some keep one: a new bill's lines take theirs in their order.
    IF jsonb_array_length(p_entries) > 0 THEN
        SELECT array_agg(n.entry ORDER BY n.place) INTO entries
        FROM (SELECT e.place,
                     CASE WHEN e.id > 0 THEN e.id
                          ELSE p_next + count(*) FILTER (WHERE e.id <= 0) OVER (ORDER BY e.place ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)
                     END AS entry
              FROM (SELECT l.place, CASE WHEN coalesce(p_entries ->> (l.place - 1), '') ~ '^[0-9]{1,9}$'
                                         THEN (p_entries ->> (l.place - 1))::integer ELSE 0 END AS id
                    FROM generate_series(1, jsonb_array_length(given)) AS l(place)) AS e) AS n;
    END IF;
    -- Each line looked at once (the checks are materialized, so that the answer's several uses of
    -- them run none twice): its goods looked up by their id, its first field that is no figure
    -- its column takes (as api.unfit_figure), and whether it gives a quantity of none or 0.
    WITH lines AS MATERIALIZED (
        SELECT l.value, l.place, coalesce(entries[l.place], p_next + l.place - 1) AS entry,
               i.found IS NULL AS unknown,
               (SELECT min(f.key) FROM jsonb_each(l.value) AS f
                WHERE (p_figures -> f.key) IS NOT NULL AND NOT api.is_figure(f.value, (p_figures ->> f.key)::numeric)) AS unfit,
               p_kind <> 5 AND l.value -> 'fqty' IS NOT NULL AND coalesce(l.value ->> 'fqty', '') ~ '^[-+]?0*[.]?0*([eE].*)?$'
                   AS nothing
        FROM jsonb_array_elements(given) WITH ORDINALITY AS l(value, place)
        LEFT JOIN LATERAL (SELECT true AS found FROM icitem AS c
                           WHERE c.fitemid = CASE WHEN l.value ->> 'fitemid' ~ '^[0-9]{1,9}$' THEN (l.value ->> 'fitemid')::integer END
                           LIMIT 1) AS i ON true)
    SELECT a.kept, b.place, b.unknown, b.unfit, b.nothing, b.value ->> 'fitemid' AS item INTO checked
    FROM (SELECT jsonb_agg((n.value - 'finterid') || jsonb_build_object('forderid', n.place, 'fentryid', n.entry) ORDER BY n.place)
                     AS kept
          FROM lines AS n) AS a
    LEFT JOIN (SELECT f.* FROM lines AS f WHERE f.unknown OR f.nothing OR f.unfit IS NOT NULL ORDER BY f.place LIMIT 1) AS b ON true;
    IF checked.unknown THEN
        RAISE EXCEPTION USING ERRCODE = '23503',
            MESSAGE = format('服务器拒绝了这项操作：第%s条明细的货品（内码 %s）在账套中不存在，可能已被删除。请重新选择这一行的货品后再保存。',
                             checked.place, coalesce(checked.item, ''));
    END IF;
    IF checked.unfit IS NOT NULL THEN
        PERFORM api.figure_refusal(format('第%s条明细的 %s', checked.place, checked.unfit));
    END IF;
    IF checked.nothing THEN
        RAISE EXCEPTION USING ERRCODE = '23514',
            MESSAGE = format('服务器拒绝了这项操作：第%s条明细的数量不能为空或为零。请填写数量后再保存。', checked.place);
    END IF;
    RETURN checked.kept;
END
$$;

-- The values the columns of table `p_table` take where a write names them not, as one row keyed
-- by column.
CREATE FUNCTION api.column_defaults(p_table regclass) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    defaults jsonb;
BEGIN
    EXECUTE (SELECT format('SELECT jsonb_build_object(%s)',
                           string_agg(format('%L, %s', a.attname, coalesce(pg_get_expr(d.adbin, d.adrelid), 'NULL')), ','))
             FROM pg_attribute AS a LEFT JOIN pg_attrdef AS d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
             WHERE a.attrelid = p_table AND a.attnum > 0 AND NOT a.attisdropped)
    INTO defaults;
    RETURN defaults;
END
$$;

-- A bill's columns: the rows of defaults (api.column_defaults) of its head and of its lines, the
-- names of their columns, and their columns of figures (api.figure_columns).
CREATE TYPE api.bill_columns AS (head jsonb, line jsonb, head_names text[], line_names text[], head_figures jsonb,
                                 line_figures jsonb);

-- The bill's columns, worked out once a session and again where either table's columns or their
-- defaults change. The writes start each row from its defaults, so they need no statement made
-- for the columns sent, and a field that is no column is found by its name. They are kept in a
-- table of the session that only the functions write, as the operator is: a setting, which
-- any caller may set, could name no columns of figures and let any figure through. A caller who
-- calls this himself gets them worked out, and keeps nothing.
CREATE FUNCTION api.bill_columns() RETURNS api.bill_columns
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    kept regclass := to_regclass('pg_temp.api_bill_columns');
    shape record;
    head jsonb;
    line jsonb;
    columns api.bill_columns;
BEGIN
    SELECT 'api.bill_columns'::regtype::oid || '/' || string_agg(c.oid || ':' || c.xmin || ':' || c.relnatts || ':'
                      || coalesce((SELECT string_agg(d.xmin || '.' || d.adnum, ',') FROM pg_attrdef AS d WHERE d.adrelid = c.oid), ''),
                      ';' ORDER BY c.oid) AS columns,
           (SELECT pg_get_userbyid(o.relowner) FROM pg_class AS o WHERE o.oid = kept) = current_user AS ours,
           (SELECT pg_get_userbyid(n.nspowner) FROM pg_namespace AS n WHERE n.nspname = 'api') = current_user AS functions
    INTO shape FROM pg_class AS c WHERE c.oid IN ('icstockbill'::regclass, 'icstockbillentry'::regclass);
    IF kept IS NULL AND shape.functions THEN
        CREATE TEMPORARY TABLE api_bill_columns (shape text NOT NULL, head jsonb, line jsonb, head_names text[], line_names text[],
                                                 head_figures jsonb, line_figures jsonb);
    ELSIF shape.functions THEN
        IF NOT shape.ours THEN
            RAISE EXCEPTION USING ERRCODE = '42501',
                MESSAGE = '服务器拒绝了这项操作：本次连接的单据字段表不是本程序建的。请重新登陆账套后再做。';
        END IF;
        SELECT k.head, k.line, k.head_names, k.line_names, k.head_figures, k.line_figures INTO columns
        FROM pg_temp.api_bill_columns AS k WHERE k.shape = shape.columns;
        IF FOUND THEN
            RETURN columns;
        END IF;
    END IF;
    head := api.column_defaults('icstockbill');
    line := api.column_defaults('icstockbillentry');
    columns := ROW(head, line, ARRAY(SELECT jsonb_object_keys(head)), ARRAY(SELECT jsonb_object_keys(line)),
                   api.figure_columns('icstockbill'), api.figure_columns('icstockbillentry'));
    IF shape.functions THEN
        DELETE FROM pg_temp.api_bill_columns;
        INSERT INTO pg_temp.api_bill_columns VALUES (shape.columns, (columns).*);
    END IF;
    RETURN columns;
END
$$;

-- Writes the lines `p_lines` (as bill_lines gives them) as bill `p_bill`'s, the columns they do
-- not name at their defaults `p_defaults`; answers their ids, in their order.
CREATE FUNCTION api.write_lines(p_bill bigint, p_lines jsonb, p_defaults jsonb) RETURNS text
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    ids text;
BEGIN
    WITH written AS (INSERT INTO icstockbillentry
                     SELECT * FROM jsonb_populate_recordset(jsonb_populate_record(NULL::icstockbillentry,
                                                                                  p_defaults || jsonb_build_object('finterid', p_bill)),
                                                            p_lines)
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
    LANGUAGE plpgsql STABLE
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
    LANGUAGE plpgsql STABLE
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
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    IF p_date ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
        RETURN to_date(p_date, 'YYYY-MM-DD');
    END IF;
    RAISE EXCEPTION USING ERRCODE = '22007', MESSAGE = format('服务器拒绝了这项操作：单据日期“%s”不是日期。请改正单据日期后再保存。', p_date);
END
$$;

-- The typed number `p_number` without spaces at either end where the set's numbers are typed
-- (`p_typed`), refused where it is empty; NULL where the program draws them.
CREATE FUNCTION api.typed_number(p_number text, p_typed boolean) RETURNS text
    LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    typed text := btrim(coalesce(p_number, ''), api.number_spaces());
BEGIN
    IF NOT p_typed THEN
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
    LANGUAGE sql IMMUTABLE
RETURN ARRAY['finterid', 'fbillno', 'fbillnumber', 'fdate', 'fyear', 'fperiod', 'ftrantype', 'fstatus', 'fcancellation',
             'frob', 'foperator', 'fchecker', 'fisadjustamount', 'fhookinterid'];

-- The head's values `p_head` (an object keyed by columns, in any case) of a bill of kind
-- `p_kind`, keyed in lower case, without the columns the server sets. `p_names` are the columns
-- (api.bill_columns): a field that is no column is refused, named. Refused too where a text
-- field its layout requires is empty or spaces, or where a transfer's two warehouses are one. (A
-- lookup field is required of what the operator typed in it, which the program checks.)
CREATE FUNCTION api.bill_head(p_kind integer, p_head jsonb, p_names text[], p_figures jsonb) RETURNS jsonb
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    head jsonb := p_head;
    missing record;
BEGIN
    IF p_kind IS NULL OR jsonb_typeof(p_head) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：单据的内容不完整。请重新打开单据后再保存。';
    END IF;
    -- Fields named as their columns are, as the program names them, are taken as they stand.
    IF p_head - p_names <> '{}' THEN
        head := (SELECT jsonb_object_agg(lower(g.key), g.value) FROM jsonb_each(p_head) AS g);
        PERFORM api.check_columns('icstockbill', ARRAY(SELECT jsonb_object_keys(p_head)));
    END IF;
    head := head - api.server_head_columns();
    -- In one statement: the first field that is no figure its column takes (as
    -- api.unfit_figure), and the first text field its layout requires that is empty.
    SELECT (SELECT min(g.key) FROM jsonb_each(head) AS g
            WHERE (p_figures -> g.key) IS NOT NULL AND NOT api.is_figure(g.value, (p_figures ->> g.key)::numeric)) AS unfit,
           (SELECT left(f.fcaption, length(f.fcaption) - 1) FROM tblbillinfo AS f
            WHERE f.ftypeid = p_kind AND f.fcannull = 0 AND coalesce(f.ffieldname, '') <> '' AND coalesce(f.fitemclassid, 0) = 0
              AND btrim(coalesce(head ->> lower(f.ffieldname), ''), api.number_spaces()) = ''
            ORDER BY f.findex LIMIT 1) AS empty
    INTO missing;
    IF missing.unfit IS NOT NULL THEN
        PERFORM api.figure_refusal('单据表头的 ' || missing.unfit);
    END IF;
    IF missing.empty IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = '23502', MESSAGE = format('服务器拒绝了这项操作：%s不能为空。请填写后再保存。', missing.empty);
    END IF;
    IF coalesce(head ->> 'fstockid1', '0') NOT IN ('0', '') AND head ->> 'fstockid1' = head ->> 'fstockid2' THEN
        RAISE EXCEPTION USING ERRCODE = '23514',
            MESSAGE = '服务器拒绝了这项操作：调出和调入不能是同一个仓库。请另选一个仓库后再保存。';
    END IF;
    RETURN head;
END
$$;

-- Whether the lines `p_lines` (as api.bill_lines gives them) of a bill of kind `p_kind`, moving
-- stock with `p_sign`, take any out: an issue's or a transfer's lines, a receipt's red ones.
CREATE FUNCTION api.lines_take_out(p_kind integer, p_sign integer, p_lines jsonb) RETURNS boolean
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RETURN EXISTS (SELECT 1 FROM jsonb_to_recordset(p_lines) AS e(fqty double precision)
                   WHERE CASE WHEN p_kind = 9 THEN e.fqty ELSE -p_sign * e.fqty END > 0);
END
$$;

-- Numbers and writes the new bill of kind `p_kind` dated `p_date` (`p_dated`), red where `p_red`,
-- made by `p_who` in period `p_period` of year `p_year`: its number `p_typed` where typed, else
-- drawn (api.take_number, freed numbers first where `p_reuse`); its head `p_head` and lines
-- `p_lines` as api.bill_head and api.bill_lines give them, from the rows of defaults of
-- `p_columns`. Moves its lines into the stock with `p_sign`, and into the warehouses where the
-- set keeps all its kinds (`p_default`, the default warehouse). Gives the save's key `p_key`
-- (none where empty) the bill, where no bill has it yet. Answers the bill's id, running number,
-- number and line ids; or, writing nothing, `repeats` with the number the pattern gives.
CREATE FUNCTION api.insert_bill(p_kind integer, p_date text, p_dated date, p_red boolean, p_who integer, p_year integer,
                                p_period integer, p_typed text, p_reuse boolean, p_head jsonb, p_lines jsonb,
                                p_columns api.bill_columns, p_sign integer, p_default bigint, p_key text,
                                OUT id bigint, OUT serial text, OUT billno text, OUT repeats boolean, OUT entries text)
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    number record;
    emptied boolean;
BEGIN
    number := api.take_number(p_kind, p_dated, p_typed, p_reuse);
    serial := number.serial;
    billno := number.billno;
    repeats := number.repeats;
    IF repeats THEN
        RETURN;
    END IF;
    -- The number taken, the bill's id, its head, its lines, their stock and the save's key in one
    -- statement, as each statement a save starts costs it more than the work it does. The lines'
    -- stock is moved from the lines as written, each item once, in the items' order.
    WITH counted AS (UPDATE tblmaxbillno AS m SET fbillno = number.counter WHERE m.ftypeid = p_kind AND number.counter IS NOT NULL),
         dropped AS (DELETE FROM tblbillnoadd AS a WHERE a.ftypeid = p_kind AND a.finterid = ANY (number.dropped)),
         bill AS (INSERT INTO tblmaxnum AS m (ftablename, fmaxnum) VALUES ('ICStockBill', 1)
                  ON CONFLICT (ftablename) DO UPDATE SET fmaxnum = m.fmaxnum + 1 RETURNING m.fmaxnum AS id),
         keyed AS (INSERT INTO tblwritekey AS k (fkey, fbill) SELECT p_key, b.id FROM bill AS b WHERE p_key <> ''
                   ON CONFLICT (fkey) DO UPDATE SET fbill = excluded.fbill WHERE k.fbill IS NULL),
         head AS (INSERT INTO icstockbill
                  SELECT * FROM jsonb_populate_record(jsonb_populate_record(NULL::icstockbill, p_columns.head),
                                                      p_head || jsonb_build_object('finterid', (SELECT b.id FROM bill AS b),
                                                                                   'fbillnumber', serial, 'fbillno', billno,
                                                                                   'fdate', p_date, 'fyear', p_year, 'fperiod', p_period,
                                                                                   'ftrantype', p_kind, 'fstatus', 0, 'fcancellation', 0,
                                                                                   'frob', CASE WHEN p_red THEN 1 ELSE 0 END,
                                                                                   'foperator', p_who, 'fchecker', 0))),
         written AS (INSERT INTO icstockbillentry
                     SELECT * FROM jsonb_populate_recordset(jsonb_populate_record(NULL::icstockbillentry,
                                                                                  p_columns.line || jsonb_build_object('finterid', (SELECT b.id FROM bill AS b))),
                                                            p_lines)
                     RETURNING icstockbillentry.fentryid, icstockbillentry.forderid, icstockbillentry.fitemid,
                               icstockbillentry.fqty, icstockbillentry.famount),
         posted AS (INSERT INTO tbltimestock AS s (fitemid, fqty, famount)
                    SELECT w.fitemid, public.round(p_sign * public.total(w.fqty), 6), public.round(p_sign * public.total(w.famount), 6)
                    FROM written AS w WHERE p_sign <> 0 GROUP BY w.fitemid ORDER BY w.fitemid
                    ON CONFLICT (fitemid) DO UPDATE SET fqty = public.round(s.fqty + excluded.fqty, 6),
                                                        famount = public.round(s.famount + excluded.famount, 6)
                    RETURNING s.fqty = 0 AND s.famount = 0 AS emptied)
    SELECT (SELECT b.id FROM bill AS b), (SELECT string_agg(w.fentryid::text, ',' ORDER BY w.forderid) FROM written AS w),
           (SELECT bool_or(p.emptied) FROM posted AS p)
    INTO id, entries, emptied;
    IF p_default <> 0 THEN
        PERFORM api.post_bill(id, 0, 1, p_default);
    END IF;
    -- An item the bill leaves with neither stock nor value keeps no row.
    IF emptied OR p_sign = 0 THEN
        DELETE FROM tbltimestock AS s WHERE s.fqty = 0 AND s.famount = 0
            AND s.fitemid IN (SELECT e.fitemid FROM icstockbillentry AS e WHERE e.finterid = id);
    END IF;
END
$$;

-- Saves a new bill of kind `p_kind` as the logged-in operator, who needs the kind's writing
-- right: dated `p_date` (ISO), red where `p_red`, numbered `p_number` where the set's numbers are
-- typed, with the head's values `p_head` and the lines `p_lines` (objects keyed by columns).
-- `p_key` is the save's key (tblWriteKey), one this session kept, which is given the bill where no
-- bill has it yet; `p_ask` as api.stock_refusal.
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
    -- The options a save reads: typed numbers (7), freed numbers taken again (19), the current
    -- year and period (4, 5), stock below zero refused (42), and the default warehouse of a set
    -- that keeps all its kinds (47).
    option integer[] := api.parameters(ARRAY[7, 19, 4, 5, 42, 47]);
    typed text := api.typed_number(p_number, option[1] = 1);
    default_stock bigint := option[6];
    sign integer := api.kind_sign(p_kind);
    columns api.bill_columns;
    head jsonb;
    lines jsonb;
    saved record;
BEGIN
    -- Beside the other new bills, unless typed numbers make a save look at every kind's.
    PERFORM api.wait_turn(88396541616494, option[1] <> 1);
    PERFORM api.check_own_write_key(p_key) WHERE p_key <> '';
    closed := CASE WHEN default_stock <> 0 THEN api.closed_period(p_date) END;
    IF closed IS NOT NULL THEN
        reason := 3;
        RETURN NEXT;
        RETURN;
    END IF;
    columns := api.bill_columns();
    head := api.bill_head(p_kind, p_head, columns.head_names, columns.head_figures);
    lines := api.costed_lines(p_kind, NULL, api.bill_lines(p_kind, p_lines, '[]', 1, columns.line_names, columns.line_figures));
    -- Only a sale can take a customer past the credit limit.
    IF p_kind = 4 THEN
        PERFORM api.owed_credit_refusal(p_kind, head ->> 'fcustomerid', lines, 0);
    END IF;
    IF typed IS NOT NULL AND api.number_carried(typed, NULL, 0) THEN
        reason := 6;
        RETURN NEXT;
        RETURN;
    END IF;
    -- The turn new bills take their ids and numbers in, held to the commit: the work after it is
    -- the server's alone, with nothing waiting on the network.
    PERFORM api.wait_turn(88396541616495, false);
    -- Only a save that takes stock out can take it below zero, so only such a save is written
    -- where it can be undone: where the set refuses that, or the operator is to be asked.
    IF p_ask = 2 OR ((option[5] = 1 OR p_ask = 1) AND api.lines_take_out(p_kind, sign, lines)) THEN
        BEGIN
            saved := api.insert_bill(p_kind, p_date, dated, p_red, who, option[3], option[4], typed, option[2] = 1, head, lines,
                                     columns, sign, default_stock, p_key);
            IF NOT saved.repeats THEN
                RETURN QUERY SELECT * FROM api.stock_refusal(saved.id, sign, default_stock, p_ask, '{}', '{}', '{}', '{}', '{}');
                IF FOUND THEN
                    -- Undoes the writes, the numbering's too, and keeps the rows to answer with.
                    RAISE EXCEPTION USING ERRCODE = 'P0004';
                END IF;
            END IF;
        EXCEPTION WHEN assert_failure THEN
            RETURN;
        END;
    ELSE
        saved := api.insert_bill(p_kind, p_date, dated, p_red, who, option[3], option[4], typed, option[2] = 1, head, lines,
                                 columns, sign, default_stock, p_key);
    END IF;
    IF saved.repeats THEN
        reason := 7;
        fbillno := saved.billno;
        RETURN NEXT;
        RETURN;
    END IF;
    reason := 0;
    finterid := saved.id;
    fbillnumber := saved.serial;
    fbillno := saved.billno;
    fentryids := saved.entries;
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
    columns api.bill_columns;
    head jsonb;
    lines jsonb;
    given record;
    places record;
BEGIN
    PERFORM api.take_turn(false);
    SELECT b.ftrantype, b.fstatus, b.fcancellation, b.fbillno, b.fbillnumber INTO bill
    FROM icstockbill AS b WHERE b.finterid = p_bill FOR UPDATE;
    IF NOT FOUND THEN
        reason := -1;
        RETURN NEXT;
        RETURN;
    END IF;
    who := api.operator_with(api.kind_right(bill.ftrantype, '01'));
    PERFORM api.bill_date(p_date);
    typed := api.typed_number(p_number, api.parameter(7) = 1);
    sign := api.kind_sign(bill.ftrantype);
    reason := CASE WHEN typed IS NOT NULL AND api.number_carried(typed, NULL, p_bill) THEN 6
                   WHEN bill.fstatus <> 0 THEN 1 WHEN bill.fcancellation <> 0 THEN 2 END;
    closed := CASE WHEN reason IS NULL AND default_stock <> 0 THEN api.closed_period(p_date) END;
    IF reason IS NOT NULL OR closed IS NOT NULL THEN
        reason := coalesce(reason, 3);
        RETURN NEXT;
        RETURN;
    END IF;
    columns := api.bill_columns();
    head := api.bill_head(bill.ftrantype, p_head, columns.head_names, columns.head_figures)
            || jsonb_build_object('fdate', p_date, 'fbillno', coalesce(typed, bill.fbillno), 'foperator', who);
    lines := api.costed_lines(bill.ftrantype, p_bill,
                              api.bill_lines(bill.ftrantype, p_lines, coalesce(p_entries, '[]'),
                                             (SELECT coalesce(max(e.fentryid), 0) + 1 FROM icstockbillentry AS e WHERE e.finterid = p_bill),
                                             columns.line_names, columns.line_figures));
    PERFORM api.owed_credit_refusal(bill.ftrantype, head ->> 'fcustomerid', lines, p_bill);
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
        fentryids := api.write_lines(p_bill, lines, columns.line);
        PERFORM api.post_bill(p_bill, sign, 1, default_stock);
        DELETE FROM tbltimestock AS s WHERE s.fqty = 0 AND s.famount = 0;
        RETURN QUERY SELECT * FROM api.stock_refusal(p_bill, sign, default_stock, p_ask, given.items, given.taken,
                                                     places.items, places.places, places.taken);
        IF FOUND THEN
            RAISE EXCEPTION USING ERRCODE = 'P0004';
        END IF;
    EXCEPTION WHEN assert_failure THEN
        RETURN;
    END;
    reason := 0;
    finterid := p_bill;
    fbillnumber := bill.fbillnumber;
    fbillno := coalesce(typed, bill.fbillno);
    RETURN NEXT;
END
$$;
