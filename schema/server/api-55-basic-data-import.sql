-- The import of basic data from a sheet (基础数据导入导出), as the program imports it in a file
-- (BasicDataImport): administrators' work, as the program's 自定义 menu is. The program reads each row's values and sends the
-- rows a batch at a time; the server stores each row whole or not at all, and answers with the
-- rows it refused and why. New plain items that pass every check go in together, a few
-- statements for the lot; any other row (a category, a replaced item, a link, a barcode, a row
-- that fails) is stored alone, in its turn, so that each is stored or refused as in a file.

-- Refuses one row of an import with `p_reason`, as the program words it.
CREATE FUNCTION api.import_refusal(p_reason text) RETURNS void
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = p_reason;
END
$$;

-- The category of class `p_class` named `p_name` that a row names as its place, as {id, path,
-- depth}: the first made, and the top where none has that name.
CREATE FUNCTION api.import_parent(p_class integer, p_name text) RETURNS jsonb
    LANGUAGE sql STABLE
AS $$
    SELECT jsonb_build_object('id', coalesce(x.fitemid, 0), 'path', coalesce(x.path, '.'), 'depth', coalesce(x.fdepth, 0))
    FROM (SELECT 1) AS one
    LEFT JOIN LATERAL (SELECT t.fitemid, coalesce(t.fnbnumber, '.' || t.fitemid || '.') AS path, t.fdepth FROM tblitem AS t
                       WHERE coalesce(p_name, '') <> '' AND t.fitemclassid = p_class AND t.fisdetail = 0 AND t.fname = p_name::citext
                       ORDER BY t.fitemid LIMIT 1) AS x ON true
$$;

-- Adds the row `p_id` of class `p_class` to the tree under `p_parent` ({id, path, depth}).
CREATE FUNCTION api.import_tree_row(p_class integer, p_id bigint, p_code text, p_name text, p_parent jsonb, p_detail integer)
    RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    INSERT INTO tblitem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, fnbnumber)
    VALUES (p_id, p_code, p_name, p_class, (p_parent->>'id')::bigint, p_detail, (p_parent->>'depth')::integer + 1, 0,
            (p_parent->>'path') || p_id || '.')
$$;

-- Stores the category row `p_row` ({code, name}) under `p_parent`, as `p_new_id` where it is
-- new, and returns its id: a category of the same name under the same place is replaced,
-- keeping its id, its place and what lies under it.
CREATE FUNCTION api.import_category(p_class integer, p_overwrite boolean, p_row jsonb, p_parent jsonb, p_new_id bigint)
    RETURNS bigint
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    code text := p_row->>'code';
    title text := p_row->>'name';
    existing bigint;
BEGIN
    SELECT t.fitemid INTO existing FROM tblitem AS t
    WHERE t.fitemclassid = p_class AND t.fisdetail = 0 AND t.fparentid = (p_parent->>'id')::bigint AND t.fname = title::citext
    ORDER BY t.fitemid LIMIT 1;
    IF existing IS NOT NULL AND NOT p_overwrite THEN
        PERFORM api.import_refusal(title || '已经存在');
    END IF;
    IF code <> '' AND EXISTS (SELECT 1 FROM tblitem AS t WHERE t.fitemclassid = p_class AND t.fnumber = code::citext
                                                          AND t.fitemid <> coalesce(existing, 0)) THEN
        PERFORM api.import_refusal(code || '代码已经存在');
    END IF;
    IF existing IS NOT NULL THEN
        UPDATE tblitem SET fnumber = code, fname = title, fislock = 0 WHERE fitemid = existing;
        RETURN existing;
    END IF;
    PERFORM api.import_tree_row(p_class, p_new_id, code, title, p_parent, 0);
    RETURN p_new_id;
END
$$;

-- Stores the item row `p_row` ({code, name, values, links, barcode}) under `p_parent` into the
-- class's table `p_table`, as `p_new_id` where it is new, and returns its id: an item of the
-- same code is replaced where `p_overwrite`. A link to the class itself ({column, caption,
-- name}) names an item that a row before it may have added.
CREATE FUNCTION api.import_item(p_class integer, p_table regclass, p_overwrite boolean, p_row jsonb, p_parent jsonb,
                                p_new_id bigint) RETURNS bigint
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    code text := p_row->>'code';
    title text := p_row->>'name';
    vals jsonb := coalesce(p_row->'values', '{}'::jsonb);
    link record;
    linked bigint;
    same record;
    old_id bigint;
    id bigint;
BEGIN
    FOR link IN SELECT * FROM jsonb_to_recordset(coalesce(p_row->'links', '[]'::jsonb)) AS l(col text, caption text, name text) LOOP
        SELECT t.fitemid INTO linked FROM tblitem AS t WHERE t.fitemclassid = p_class AND t.fname = link.name::citext
        ORDER BY t.fitemid LIMIT 1;
        IF linked IS NULL THEN
            PERFORM api.import_refusal(link.caption || '输入不正确');
        END IF;
        vals := vals || jsonb_build_object(link.col, linked);
    END LOOP;
    SELECT t.fitemid, t.fisdetail, t.fnumber INTO same FROM tblitem AS t
    WHERE t.fitemclassid = p_class AND t.fnumber = code::citext ORDER BY t.fisdetail, t.fitemid LIMIT 1;
    IF FOUND THEN
        IF same.fisdetail = 0 THEN
            PERFORM api.import_refusal(code || '代码已被分类使用');
        END IF;
        IF NOT p_overwrite THEN
            PERFORM api.import_refusal(same.fnumber || '代码已经存在');
        END IF;
        old_id := same.fitemid;
    END IF;
    PERFORM api.check_item_free(p_class, coalesce(old_id, 0), code, p_row->>'barcode');
    id := coalesce(old_id, p_new_id);
    IF old_id IS NOT NULL THEN
        DELETE FROM tblitem WHERE fitemid = id;
        EXECUTE format('DELETE FROM %s WHERE fitemid = $1', p_table) USING id;
    END IF;
    PERFORM api.write_class_row(p_table, id, jsonb_build_object('fnumber', code, 'fname', title) || vals);
    PERFORM api.import_tree_row(p_class, id, code, title, p_parent, 1);
    RETURN id;
END
$$;

-- The most rows one call of api.import_basic_data takes.
CREATE FUNCTION api.import_batch_limit() RETURNS integer
    LANGUAGE sql IMMUTABLE
RETURN 500;

-- The `p_count` rows of `p_rows` after its first `p_from`, in their order, each with the id it
-- takes where it is new and the rows before it are too: the ids after `p_last_id`.
CREATE FUNCTION api.import_slice(p_rows jsonb, p_from integer, p_count integer, p_last_id bigint)
    RETURNS TABLE (id bigint, r jsonb)
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT p_last_id + x.place - p_from, x.r FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS x(r, place)
    WHERE x.place > p_from AND x.place <= p_from + p_count ORDER BY x.place
$$;

-- The goods row `p_row`'s initial row as api.replace_initial_rows takes it.
CREATE FUNCTION api.import_initial_rows(p_row jsonb) RETURNS jsonb
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT jsonb_build_array(jsonb_build_object('qty', q.qty, 'price', CASE WHEN q.qty <> 0 THEN q.amount / q.qty ELSE 0 END,
                                                'amount', q.amount, 'memo', '', 'warehouse', 0))
    FROM (SELECT coalesce((p_row->>'qty')::double precision, 0) AS qty, coalesce((p_row->>'amount')::double precision, 0) AS amount) AS q
$$;

-- Stores the row `p_row` of class `p_class` (its items in `p_table`) as `p_new_id` where it is
-- new, with its initial stock where it is goods, and returns its id; raises its refusal.
CREATE FUNCTION api.import_row(p_class integer, p_table regclass, p_overwrite boolean, p_row jsonb, p_new_id bigint,
                               p_default bigint) RETURNS bigint
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    parent jsonb := api.import_parent(p_class, p_row->>'parent');
    id bigint;
BEGIN
    IF jsonb_typeof(p_row) <> 'object' THEN
        PERFORM api.import_refusal('这一行不是资料。');
    END IF;
    IF (p_row->>'category')::boolean THEN
        RETURN api.import_category(p_class, p_overwrite, p_row, parent, p_new_id);
    END IF;
    id := api.import_item(p_class, p_table, p_overwrite, p_row, parent, p_new_id);
    -- Goods get the initial row the sheet gives, and the stock moves with it.
    IF p_class = 3 THEN
        PERFORM api.replace_initial_rows(id, api.import_initial_rows(p_row), p_default);
    END IF;
    RETURN id;
END
$$;

-- Stores the `p_count` rows of `p_rows` after its first `p_from` one at a time, new rows taking
-- the ids after `p_last_id`. Answers {last, refused}: the highest id stored and the rows refused
-- ({row, reason}).
CREATE FUNCTION api.import_rows_alone(p_class integer, p_table regclass, p_overwrite boolean, p_rows jsonb, p_from integer,
                                      p_count integer, p_last_id bigint, p_default bigint) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    last_id bigint := p_last_id;
    refused jsonb := '[]'::jsonb;
    r jsonb;
BEGIN
    FOR r IN SELECT s.r FROM api.import_slice(p_rows, p_from, p_count, 0) AS s LOOP
        BEGIN
            last_id := greatest(last_id, api.import_row(p_class, p_table, p_overwrite, r, last_id + 1, p_default));
        EXCEPTION WHEN OTHERS THEN
            -- A failing server ends the import; a row its values broke is refused.
            IF SQLSTATE ~ '^(40|53|54|57|58)' THEN
                RAISE;
            END IF;
            refused := refused || jsonb_build_object('row', r->'row', 'reason', SQLERRM);
        END;
    END LOOP;
    RETURN jsonb_build_object('last', last_id, 'refused', refused);
END
$$;

-- The rows of `p_rows` from the one after its first `p_from`, looking at `p_window` of them, that
-- may go in together, as the columns of the class's table `p_table` each writes, code and name
-- among them, in their order: new items of class `p_class` with a code and a name, no link and
-- no barcode, no code met before among them nor in the class (nor among the goods' barcodes),
-- every figure one its column takes, and the same columns as the first of them, named in lower
-- case as the table names them. Each row is looked at with a few operators on its whole object,
-- none of its fields one by one. In PL/pgSQL, whose plan the session keeps from one batch to the
-- next.
CREATE FUNCTION api.import_together(p_class integer, p_table regclass, p_rows jsonb, p_from integer, p_window integer)
    RETURNS jsonb[]
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN (
        WITH given AS MATERIALIZED (
            SELECT s.id AS place, s.r, s.r->>'code' AS code,
                   CASE WHEN jsonb_typeof(s.r) = 'object' AND jsonb_typeof(coalesce(s.r->'values', '{}')) = 'object'
                        THEN jsonb_build_object('fnumber', s.r->>'code', 'fname', s.r->>'name') || coalesce(s.r->'values', '{}')
                   END AS cols
            FROM api.import_slice(p_rows, p_from, p_window, p_from) AS s
        ), first AS MATERIALIZED (
            -- The first row's columns and the bounds of those that hold figures; none where a
            -- column is named otherwise than in lower case.
            SELECT array_agg(k.key) AS keys,
                   coalesce(jsonb_object_agg(k.key, f.bound->k.key) FILTER (WHERE f.bound->k.key IS NOT NULL), '{}') AS figures
            FROM given AS g CROSS JOIN LATERAL jsonb_object_keys(g.cols) AS k(key)
                 CROSS JOIN (SELECT api.figure_columns(p_table) AS bound) AS f
            WHERE g.place = p_from + 1
            HAVING bool_and(k.key = lower(k.key))
        ), unfit AS MATERIALIZED (
            SELECT DISTINCT g.place FROM given AS g CROSS JOIN first AS f CROSS JOIN LATERAL jsonb_each(f.figures) AS b
            WHERE NOT api.is_figure(g.cols->b.key, (b.value #>> '{}')::numeric)
        ), repeated AS MATERIALIZED (
            -- Codes are told apart as the class's codes are, whatever their case.
            SELECT c.place
            FROM (SELECT g.place, row_number() OVER (PARTITION BY lower(g.code) COLLATE ucs_basic ORDER BY g.place) AS n
                  FROM given AS g) AS c
            WHERE c.n > 1
        ), judged AS (
            SELECT g.place, g.cols,
                   coalesce(jsonb_typeof(g.r) = 'object' AND g.r->'category' = 'false'::jsonb AND coalesce(g.r->'links', '[]') = '[]'
                            AND coalesce(g.r->>'barcode', '') = '' AND g.code <> '' AND g.r->>'name' IS NOT NULL
                            AND jsonb_exists_all(g.cols, f.keys) AND g.cols - f.keys = '{}' AND g.cols->'fitemid' IS NULL
                            AND coalesce(g.cols->>'fbarcode', '') = '' AND u.place IS NULL AND d.place IS NULL
                            AND NOT EXISTS (SELECT 1 FROM tblitem AS t WHERE t.fitemclassid = p_class AND t.fnumber = g.code::citext)
                            AND (p_class <> 3 OR NOT EXISTS (SELECT 1 FROM icitem AS i
                                                             WHERE i.fbarcode COLLATE public.nocase = g.code AND i.fbarcode <> '')),
                            false) AS fine
            FROM given AS g LEFT JOIN first AS f ON true LEFT JOIN unfit AS u ON u.place = g.place
                 LEFT JOIN repeated AS d ON d.place = g.place
        )
        SELECT coalesce(array_agg(j.cols ORDER BY j.place), '{}')
        FROM judged AS j
        WHERE j.place < coalesce((SELECT min(k.place) FROM judged AS k WHERE NOT k.fine), p_from + p_window + 1));
END
$$;

-- Stores the rows of `p_rows` after its first `p_from` whose columns api.import_together gave as
-- `p_columns`, new items of class `p_class`, together, as the ids after `p_last_id`: the class's
-- table `p_table`, the tree and, for goods, the initial stock.
CREATE FUNCTION api.import_items_together(p_class integer, p_table regclass, p_rows jsonb, p_from integer, p_columns jsonb[],
                                          p_last_id bigint, p_default bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    together integer := cardinality(p_columns);
    list text;
    picked text;
    item record;
BEGIN
    SELECT string_agg(quote_ident(k), ', '), string_agg('r.' || quote_ident(k), ', ') INTO list, picked
    FROM jsonb_object_keys(p_columns[1]) AS k;
    EXECUTE format('INSERT INTO %s (fitemid, %s) SELECT $2 + c.place, %s FROM unnest($1) WITH ORDINALITY AS c(cols, place), '
                   'jsonb_populate_record(NULL::%s, c.cols) AS r', p_table, list, picked, p_table)
        USING p_columns, p_last_id;
    WITH places AS MATERIALIZED (
        SELECT n.name, api.import_parent(p_class, n.given) AS parent
        FROM (SELECT DISTINCT ON (lower(coalesce(g.r->>'parent', ''))) lower(coalesce(g.r->>'parent', '')) AS name,
                     g.r->>'parent' AS given
              FROM api.import_slice(p_rows, p_from, together, p_last_id) AS g) AS n
    )
    INSERT INTO tblitem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, fnbnumber)
    SELECT g.id, g.r->>'code', g.r->>'name', p_class, (p.parent->>'id')::bigint, 1, (p.parent->>'depth')::integer + 1, 0,
           (p.parent->>'path') || g.id || '.'
    FROM api.import_slice(p_rows, p_from, together, p_last_id) AS g JOIN places AS p ON p.name = lower(coalesce(g.r->>'parent', ''))
    ORDER BY g.id;
    IF p_class = 3 THEN
        FOR item IN SELECT g.id, g.r FROM api.import_slice(p_rows, p_from, together, p_last_id) AS g LOOP
            PERFORM api.replace_initial_rows(item.id, api.import_initial_rows(item.r), p_default);
        END LOOP;
    END IF;
END
$$;

-- The rows each batch of an import refused, kept under the batch's key (tblWriteKey) while the
-- key is kept: a program whose answer was lost on the way, though the batch is in, reads them
-- there (api.import_answer). Only the program that made a key knows it.
CREATE TABLE api.import_answers (fkey text NOT NULL PRIMARY KEY, frefused jsonb NOT NULL);

-- The rows the batch that stored the key `p_key` refused, as api.import_basic_data answered
-- them; none where no batch stored it.
CREATE FUNCTION api.import_answer(p_key text) RETURNS jsonb
    LANGUAGE sql STABLE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
    SELECT a.frefused FROM api.import_answers AS a WHERE a.fkey = p_key
$$;

-- Keeps `p_refused` under the batch's key `p_key` (none for '': a set without keys), dropping
-- the answers whose keys are gone, as a program's key goes once its next write commits. Answers
-- another transaction is dropping meanwhile are left to it.
CREATE FUNCTION api.keep_import_answer(p_key text, p_refused jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    IF p_key = '' THEN
        RETURN;
    END IF;
    DELETE FROM api.import_answers
    WHERE fkey IN (SELECT a.fkey FROM api.import_answers AS a
                   WHERE NOT EXISTS (SELECT 1 FROM tblwritekey AS k WHERE k.fkey = a.fkey)
                   FOR UPDATE OF a SKIP LOCKED);
    INSERT INTO api.import_answers (fkey, frefused) VALUES (p_key, p_refused);
END
$$;

-- Imports the rows `p_rows` (an array of at most api.import_batch_limit() {row, category, code,
-- name, parent, values, links, barcode, qty, amount}) into class `p_class`, each whole or not at
-- all, in their order, replacing rows that match where `p_overwrite`; goods get their initial
-- stock as the rows give it. Answers with the refused rows: an array of {row, reason}, kept too
-- under `p_key`, the batch's key (tblWriteKey), one this session kept ('' for none). The ids of
-- new rows follow the set's counter, which the import holds until it ends.
CREATE FUNCTION api.import_basic_data(p_class integer, p_overwrite boolean, p_rows jsonb, p_key text DEFAULT '') RETURNS jsonb
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    default_stock bigint := api.parameter(47);
    class_table regclass;
    counted bigint;
    last_id bigint;
    total integer;
    pos integer := 0;
    look integer;
    together integer;
    columns jsonb[];
    alone jsonb;
    refused jsonb := '[]'::jsonb;
BEGIN
    -- The owner of the set's database, who writes its tables anyway, imports as an administrator does.
    IF NOT pg_has_role(session_user, (SELECT d.datdba FROM pg_database AS d WHERE d.datname = current_database()), 'USAGE') THEN
        PERFORM api.administrator_for('导入基础资料');
    END IF;
    IF jsonb_typeof(p_rows) <> 'array' THEN
        PERFORM api.basic_data_refusal('导入的行不是一个数组。');
    END IF;
    total := jsonb_array_length(p_rows);
    IF total > api.import_batch_limit() THEN
        PERFORM api.basic_data_refusal(format('一次最多导入 %s 行。', api.import_batch_limit()));
    END IF;
    PERFORM api.check_own_write_key(p_key) WHERE p_key <> '';
    PERFORM api.take_turn(false);
    IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_rows) AS x WHERE NOT (x->>'category')::boolean) THEN
        class_table := api.item_class_table(p_class);
    END IF;
    SELECT m.fmaxnum INTO counted FROM tblmaxnum AS m WHERE m.ftablename = 'tblItem' FOR UPDATE;
    last_id := coalesce(counted, 0);
    look := total;
    WHILE pos < total LOOP
        columns := CASE WHEN class_table IS NULL THEN '{}' ELSE api.import_together(p_class, class_table, p_rows, pos, look) END;
        together := cardinality(columns);
        IF together > 0 THEN
            BEGIN
                PERFORM api.import_items_together(p_class, class_table, p_rows, pos, columns, last_id, default_stock);
                last_id := last_id + together;
                pos := pos + together;
                look := total;
                CONTINUE;
            EXCEPTION WHEN OTHERS THEN
                IF SQLSTATE ~ '^(40|53|54|57|58)' THEN
                    RAISE;
                END IF;
            END;
        END IF;
        -- A row that may not go with the others, or rows that failed together, one at a time;
        -- after such a row only a few are looked at again, as more of them may follow.
        alone := api.import_rows_alone(p_class, class_table, p_overwrite, p_rows, pos, greatest(together, 1), last_id,
                                       default_stock);
        last_id := (alone->>'last')::bigint;
        refused := refused || (alone->'refused');
        pos := pos + greatest(together, 1);
        look := 64;
    END LOOP;
    IF last_id > coalesce(counted, 0) THEN
        INSERT INTO tblmaxnum (ftablename, fmaxnum) VALUES ('tblItem', last_id)
        ON CONFLICT (ftablename) DO UPDATE SET fmaxnum = excluded.fmaxnum;
    END IF;
    PERFORM api.keep_import_answer(p_key, refused);
    RETURN refused;
END
$$;
