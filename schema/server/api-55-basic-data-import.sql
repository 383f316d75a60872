-- The import of basic data from a sheet (基础数据导入导出), as the program imports it in a file
-- (BasicDataImport): administrators' work. The program reads each row's values and sends the
-- rows a batch at a time; the server stores each row whole or not at all, and answers with the
-- rows it refused and why.

-- Refuses one row of an import with `p_reason`, as the program words it.
CREATE FUNCTION api.import_refusal(p_reason text) RETURNS void
    LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = p_reason;
END
$$;

-- The category of class `p_class` named `p_name` that a row names as its place: the first made,
-- and the top where none has that name.
CREATE FUNCTION api.import_parent(p_class integer, p_name text, OUT id bigint, OUT path text, OUT depth integer)
    LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp
AS $$
    SELECT coalesce(x.fitemid, 0), coalesce(x.path, '.'), coalesce(x.fdepth, 0)
    FROM (SELECT 1) AS one
    LEFT JOIN LATERAL (SELECT t.fitemid, coalesce(t.fnbnumber, '.' || t.fitemid || '.') AS path, t.fdepth FROM tblitem AS t
                       WHERE coalesce(p_name, '') <> '' AND t.fitemclassid = p_class AND t.fisdetail = 0 AND t.fname = p_name
                       ORDER BY t.fitemid LIMIT 1) AS x ON true
$$;

-- Stores the category row `p_row` ({code, name, parent}): a category of the same name under the
-- same place is replaced, keeping its id, its place and what lies under it.
CREATE FUNCTION api.import_category(p_class integer, p_overwrite boolean, p_row jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    code text := p_row->>'code';
    title text := p_row->>'name';
    parent record := api.import_parent(p_class, p_row->>'parent');
    existing bigint;
    id bigint;
BEGIN
    SELECT t.fitemid INTO existing FROM tblitem AS t
    WHERE t.fitemclassid = p_class AND t.fisdetail = 0 AND t.fparentid = parent.id AND t.fname = title ORDER BY t.fitemid LIMIT 1;
    IF existing IS NOT NULL AND NOT p_overwrite THEN
        PERFORM api.import_refusal(title || '已经存在');
    END IF;
    IF code <> '' AND EXISTS (SELECT 1 FROM tblitem AS t WHERE t.fitemclassid = p_class AND t.fnumber = code
                                                          AND t.fitemid <> coalesce(existing, 0)) THEN
        PERFORM api.import_refusal(code || '代码已经存在');
    END IF;
    IF existing IS NOT NULL THEN
        UPDATE tblitem SET fnumber = code, fname = title, fislock = 0 WHERE fitemid = existing;
        RETURN;
    END IF;
    id := api.next_id('tblItem');
    INSERT INTO tblitem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, fnbnumber)
    VALUES (id, code, title, p_class, parent.id, 0, parent.depth + 1, 0, parent.path || id || '.');
END
$$;

-- Stores the item row `p_row` ({code, name, parent, values, links, barcode}) into the class's
-- table `p_table` and returns its id: an item of the same code is replaced where `p_overwrite`.
-- A link to the class itself ({column, caption, name}) names an item that a row before it may
-- have added.
CREATE FUNCTION api.import_item(p_class integer, p_table regclass, p_overwrite boolean, p_row jsonb) RETURNS bigint
    LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    code text := p_row->>'code';
    title text := p_row->>'name';
    vals jsonb := coalesce(p_row->'values', '{}'::jsonb);
    parent record;
    link record;
    linked bigint;
    same record;
    old_id bigint;
    id bigint;
BEGIN
    FOR link IN SELECT * FROM jsonb_to_recordset(coalesce(p_row->'links', '[]'::jsonb)) AS l(col text, caption text, name text) LOOP
        SELECT t.fitemid INTO linked FROM tblitem AS t WHERE t.fitemclassid = p_class AND t.fname = link.name ORDER BY t.fitemid LIMIT 1;
        IF linked IS NULL THEN
            PERFORM api.import_refusal(link.caption || '输入不正确');
        END IF;
        vals := vals || jsonb_build_object(link.col, linked);
    END LOOP;
    SELECT t.fitemid, t.fisdetail, t.fnumber INTO same FROM tblitem AS t
    WHERE t.fitemclassid = p_class AND t.fnumber = code ORDER BY t.fisdetail, t.fitemid LIMIT 1;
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
    parent := api.import_parent(p_class, p_row->>'parent');
    id := coalesce(old_id, api.next_id('tblItem'));
    IF old_id IS NOT NULL THEN
        DELETE FROM tblitem WHERE fitemid = id;
        EXECUTE format('DELETE FROM %s WHERE fitemid = $1', p_table) USING id;
    END IF;
    PERFORM api.write_class_row(p_table, id, jsonb_build_object('fnumber', code, 'fname', title) || vals);
    INSERT INTO tblitem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, fnbnumber)
    VALUES (id, code, title, p_class, parent.id, 1, parent.depth + 1, 0, parent.path || id || '.');
    RETURN id;
END
$$;

-- Imports the rows `p_rows` (an array of {row, category, code, name, parent, values, links,
-- barcode, qty, amount}) into class `p_class`, each whole or not at all, replacing rows that
-- match where `p_overwrite`; goods get their initial stock as the rows give it. Answers with the
-- refused rows: an array of {row, reason}.
CREATE FUNCTION api.import_basic_data(p_class integer, p_overwrite boolean, p_rows jsonb) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('Y20');
    class_table regclass;
    r jsonb;
    id bigint;
    qty double precision;
    amount double precision;
    refused jsonb := '[]'::jsonb;
    stock jsonb := '{}'::jsonb;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM tbluser AS u WHERE u.fuserid = who AND u.fusertype = 1) THEN
        PERFORM api.basic_data_refusal('只有系统管理员可以导入基础资料。请以系统管理员登陆后再做。');
    END IF;
    IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_rows) AS x WHERE NOT (x->>'category')::boolean) THEN
        class_table := api.item_class_table(p_class);
    END IF;
    FOR r IN SELECT x FROM jsonb_array_elements(p_rows) AS x LOOP
        BEGIN
            IF (r->>'category')::boolean THEN
                PERFORM api.import_category(p_class, p_overwrite, r);
            ELSE
                id := api.import_item(p_class, class_table, p_overwrite, r);
                IF p_class = 3 THEN
                    qty := coalesce((r->>'qty')::double precision, 0);
                    amount := coalesce((r->>'amount')::double precision, 0);
                    stock := stock || jsonb_build_object(id::text, jsonb_build_object(
                        'item', id, 'qty', qty, 'price', CASE WHEN qty <> 0 THEN amount / qty ELSE 0 END, 'amount', amount, 'memo', '', 'warehouse', 0));
                END IF;
            END IF;
        EXCEPTION WHEN OTHERS THEN
            -- A failing server ends the import; a row its values broke is refused.
            IF SQLSTATE ~ '^(40|53|54|57|58)' THEN
                RAISE;
            END IF;
            refused := refused || jsonb_build_object('row', r->'row', 'reason', SQLERRM);
        END;
    END LOOP;
    IF stock <> '{}'::jsonb THEN
        PERFORM api.save_initial_stock((SELECT jsonb_agg(s.value) FROM jsonb_each(stock) AS s));
    END IF;
    RETURN refused;
END
$$;
