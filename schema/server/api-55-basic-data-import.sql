-- The import of basic data from a sheet (基础数据导入导出), as the program imports it in a file
-- (BasicDataImport): administrators' work, as the program's 自定义 menu is. The program reads each row's values and sends the
-- rows a batch at a time; the server stores each row whole or not at all, and answers with the
-- rows it refused and why.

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

-- Imports the rows `p_rows` (an array of {row, category, code, name, parent, values, links,
-- barcode, qty, amount}) into class `p_class`, each whole or not at all, replacing rows that
-- match where `p_overwrite`; goods get their initial stock as the rows give it. Answers with the
-- refused rows: an array of {row, reason}. The ids of new rows follow the set's counter, which
-- the import holds until it ends.
CREATE FUNCTION api.import_basic_data(p_class integer, p_overwrite boolean, p_rows jsonb) RETURNS jsonb
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.administrator_for('导入基础资料');
    default_stock bigint := api.parameter(47);
    class_table regclass;
    counted bigint;
    last_id bigint;
    parents jsonb := '{}'::jsonb;
    place text;
    r jsonb;
    id bigint;
    qty double precision;
    amount double precision;
    refused jsonb := '[]'::jsonb;
BEGIN
    PERFORM api.take_turn(false);
    IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_rows) AS x WHERE NOT (x->>'category')::boolean) THEN
        class_table := api.item_class_table(p_class);
    END IF;
    SELECT m.fmaxnum INTO counted FROM tblmaxnum AS m WHERE m.ftablename = 'tblItem' FOR UPDATE;
    last_id := coalesce(counted, 0);
    FOR r IN SELECT x FROM jsonb_array_elements(p_rows) AS x LOOP
        -- The places rows name, found once each until a category is added.
        place := lower(coalesce(r->>'parent', ''));
        IF parents->place IS NULL THEN
            parents := parents || jsonb_build_object(place, api.import_parent(p_class, r->>'parent'));
        END IF;
        BEGIN
            IF (r->>'category')::boolean THEN
                id := api.import_category(p_class, p_overwrite, r, parents->place, last_id + 1);
                parents := '{}'::jsonb;
            ELSE
                id := api.import_item(p_class, class_table, p_overwrite, r, parents->place, last_id + 1);
                -- Goods get the initial row the sheet gives, and the stock moves with it.
                IF p_class = 3 THEN
                    qty := coalesce((r->>'qty')::double precision, 0);
                    amount := coalesce((r->>'amount')::double precision, 0);
                    PERFORM api.replace_initial_rows(id, jsonb_build_array(jsonb_build_object(
                        'qty', qty, 'price', CASE WHEN qty <> 0 THEN amount / qty ELSE 0 END, 'amount', amount, 'memo', '', 'warehouse', 0)),
                        default_stock);
                END IF;
            END IF;
            last_id := greatest(last_id, id);
        EXCEPTION WHEN OTHERS THEN
            -- A failing server ends the import; a row its values broke is refused.
            IF SQLSTATE ~ '^(40|53|54|57|58)' THEN
                RAISE;
            END IF;
            refused := refused || jsonb_build_object('row', r->'row', 'reason', SQLERRM);
        END;
    END LOOP;
    IF last_id > coalesce(counted, 0) THEN
        INSERT INTO tblmaxnum (ftablename, fmaxnum) VALUES ('tblItem', last_id)
        ON CONFLICT (ftablename) DO UPDATE SET fmaxnum = excluded.fmaxnum;
    END IF;
    RETURN refused;
END
$$;
