-- The basic data (基础资料): the items and categories of the accounting-item classes, the
-- entries of the look-up classes and the customers' price lists, written as the program writes
-- them in a file (ItemStore, SubTypeStore, CustomerPriceList), for an operator with the right
-- Y20. The server checks again what the program checks before it writes; a class's own fields
-- are columns of its table, named only where the table has them.

-- Refuses the work with `p_message`, as the program says it.
CREATE FUNCTION api.basic_data_refusal(p_message text) RETURNS void
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = '服务器拒绝了这项操作：' || p_message;
END
$$;

-- The logged-in operator, where an administrator: the work of the program's 自定义 menu, named
-- `p_work` in the refusal; refused where not.
CREATE FUNCTION api.administrator_for(p_work text) RETURNS integer
    LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator();
BEGIN
    IF NOT EXISTS (SELECT 1 FROM tbluser AS u WHERE u.fuserid = who AND u.fusertype = 1) THEN
        PERFORM api.basic_data_refusal(format('只有系统管理员可以%s。请以系统管理员登陆后再做。', p_work));
    END IF;
    RETURN who;
END
$$;

-- The next id of the rows of `p_table`, as the set's counters (tblMaxNum) give them.
CREATE FUNCTION api.next_id(p_table text) RETURNS bigint
    LANGUAGE sql VOLATILE
AS $$
    INSERT INTO tblmaxnum (ftablename, fmaxnum) VALUES (p_table, 1)
    ON CONFLICT (ftablename) DO UPDATE SET fmaxnum = tblmaxnum.fmaxnum + 1
    RETURNING fmaxnum
$$;

-- The caption the class `p_class` gives its column `p_column`, or `p_default` where none.
CREATE FUNCTION api.field_caption(p_class integer, p_column text, p_default text) RETURNS text
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce((SELECT t.fname FROM tbltableinfo AS t
                     WHERE t.fitemclassid = p_class AND lower(trim(t.ffieldname)) = p_column AND coalesce(t.fname, '') <> ''
                     ORDER BY t.finterid LIMIT 1), p_default)
$$;

-- The table of the accounting-item class `p_class`; refused where the set holds none.
CREATE FUNCTION api.item_class_table(p_class integer) RETURNS regclass
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    class_name text;
    class_table text;
    found_table regclass;
BEGIN
    SELECT c.fitemname, lower(trim(c.fitemtable)) INTO class_name, class_table FROM tblitemclass AS c WHERE c.fitemclassid = p_class;
    IF NOT FOUND THEN
        PERFORM api.basic_data_refusal('该类别已不存在！');
    END IF;
    IF coalesce(class_table, '') <> '' THEN
        found_table := to_regclass(format('public.%I', class_table));
    END IF;
    IF found_table IS NULL THEN
        PERFORM api.basic_data_refusal(format('项目类别“%s”的数据表不存在！', class_name));
    END IF;
    RETURN found_table;
END
$$;

-- Whether a row of `p_table` holds `p_id` in any of `p_columns`; columns the table lacks hold none.
CREATE FUNCTION api.any_row(p_table text, p_columns text[], p_id bigint) RETURNS boolean
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    found_table regclass := to_regclass(format('public.%I', p_table));
    col record;
    held boolean;
BEGIN
    IF found_table IS NULL THEN
        RETURN false;
    END IF;
    FOR col IN SELECT a.attname, a.atttypid IN ('integer'::regtype, 'bigint'::regtype, 'smallint'::regtype) AS whole
               FROM pg_attribute AS a
               WHERE a.attrelid = found_table AND a.attnum > 0 AND NOT a.attisdropped AND a.attname = ANY (p_columns) LOOP
        EXECUTE format(CASE WHEN col.whole THEN 'SELECT EXISTS (SELECT 1 FROM %s WHERE %I = $1)'
                            ELSE 'SELECT EXISTS (SELECT 1 FROM %s WHERE %I = $1::text)' END, found_table, col.attname)
            INTO held USING p_id;
        IF held THEN
            RETURN true;
        END IF;
    END LOOP;
    RETURN false;
END
$$;

-- What uses entry `p_id` of class `p_class` (a look-up class where `p_lookup`), as the program
-- names it: bills, balances, stock or other basic data; empty where nothing does.
CREATE FUNCTION api.item_user(p_class integer, p_lookup boolean, p_id bigint) RETURNS text
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    link_kind integer := CASE WHEN p_lookup THEN 2 ELSE 1 END;
    head text[] := ARRAY(SELECT DISTINCT lower(trim(b.ffieldname)) FROM tblbillinfo AS b
                         WHERE b.ffieldtype = link_kind AND b.fitemclassid = p_class);
    lines text[] := ARRAY(SELECT DISTINCT lower(trim(e.ffieldname)) FROM tblbillinfoentry AS e
                          WHERE e.ffieldtype = link_kind AND e.fcolid = p_class);
    link record;
BEGIN
    IF NOT p_lookup THEN
        head := head || CASE p_class WHEN 1 THEN '{fcustomerid}' WHEN 2 THEN '{fsupplyid}' WHEN 4 THEN '{fstockid1,fstockid2}'
                                     WHEN 5 THEN '{fdeptid}' WHEN 9 THEN '{femperid}' ELSE '{}' END::text[];
        lines := lines || CASE p_class WHEN 3 THEN '{fitemid}' WHEN 7 THEN '{funitid}' ELSE '{}' END::text[];
    END IF;
    -- A customer's or supplier's money owed: its 收款单 or 付款单, and its balances.
    IF api.any_row('icstockbill', head, p_id) OR api.any_row('icstockbillentry', lines, p_id)
       OR (p_class IN (1, 2) AND NOT p_lookup AND api.any_row('tblpayment', '{fpartnerid}', p_id)) THEN
        RETURN '单据';
    END IF;
    IF api.any_row('tblstockbal', CASE p_class WHEN 3 THEN '{fitemid}' WHEN 7 THEN '{funitid}' WHEN 4 THEN '{fstockid}'
                                              ELSE '{}' END::text[], p_id)
       OR (p_class IN (1, 2) AND NOT p_lookup AND api.any_row('tblowedbal', '{fpartnerid}', p_id)) THEN
        RETURN '期初或结存数据';
    END IF;
    IF p_class = 3 AND api.any_row('tbltimestock', '{fitemid}', p_id) THEN
        RETURN '库存';
    END IF;
    IF p_class = 7 AND api.any_row('icitem', '{funitid}', p_id) THEN
        RETURN '其它基础资料';
    END IF;
    FOR link IN SELECT lower(trim(c.fitemtable)) AS holder, lower(trim(t.ffieldname)) AS col
                FROM tbltableinfo AS t JOIN tblitemclass AS c ON c.fitemclassid = t.fitemclassid
                WHERE trim(t.fitemtype) = CASE WHEN p_lookup THEN '1' ELSE '0' END AND t.fvalueitemid = p_class
                  AND c.fitemtable IS NOT NULL LOOP
        IF api.any_row(link.holder, ARRAY[link.col], p_id) THEN
            RETURN '其它基础资料';
        END IF;
    END LOOP;
    RETURN '';
END
$$;

-- Writes the values `p_values` (column: value) into the row of item `p_id` in the class's table
-- `p_table`, adding the row where it has none. Each key must name a column of the table.
CREATE FUNCTION api.write_class_row(p_table regclass, p_id bigint, p_values jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    lowered jsonb := (SELECT jsonb_object_agg(lower(v.key), v.value) FROM jsonb_each(p_values) AS v);
    cols text[];
    col text;
    list text;
    picked text;
    written bigint;
BEGIN
    IF lowered IS NULL THEN
        RETURN;
    END IF;
    col := api.unfit_figure(lowered, api.figure_columns(p_table));
    IF col IS NOT NULL THEN
        PERFORM api.figure_refusal(format('字段“%s”', col));
    END IF;
    FOR col IN SELECT jsonb_object_keys(lowered) LOOP
        IF col = 'fitemid' OR NOT EXISTS (SELECT 1 FROM pg_attribute AS a
                                          WHERE a.attrelid = p_table AND a.attname = col AND a.attnum > 0 AND NOT a.attisdropped) THEN
            PERFORM api.basic_data_refusal(format('这类资料没有字段“%s”。', col));
        END IF;
        cols := cols || col;
    END LOOP;
    list := (SELECT string_agg(quote_ident(c), ', ') FROM unnest(cols) AS c);
    picked := (SELECT string_agg('r.' || quote_ident(c), ', ') FROM unnest(cols) AS c);
    EXECUTE format('UPDATE %s SET (%s) = (SELECT %s FROM jsonb_populate_record(NULL::%s, $2) AS r) WHERE fitemid = $1',
                   p_table, list, picked, p_table) USING p_id, lowered;
    GET DIAGNOSTICS written = ROW_COUNT;
    IF written = 0 THEN
        EXECUTE format('INSERT INTO %s (fitemid, %s) SELECT $1, %s FROM jsonb_populate_record(NULL::%s, $2) AS r',
                       p_table, list, picked, p_table) USING p_id, lowered;
    END IF;
END
$$;

-- Refuses the code `p_number` where another row of class `p_class` has it, or the barcode
-- `p_barcode` where other goods carry it. A goods box looks for a barcode before a code, so a
-- goods barcode may not be another goods row's code, nor a goods code another item's barcode.
CREATE FUNCTION api.check_item_free(p_class integer, p_id bigint, p_number text, p_barcode text) RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    holder record;
BEGIN
    IF EXISTS (SELECT 1 FROM tblitem AS t WHERE t.fitemclassid = p_class AND t.fnumber = p_number::citext AND t.fitemid <> p_id) THEN
        PERFORM api.basic_data_refusal(format('%s“%s”已经存在！', api.field_caption(p_class, 'fnumber', '代码'), p_number));
    END IF;
    IF p_class <> 3 THEN
        RETURN;
    END IF;
    SELECT i.fnumber, i.fname INTO holder FROM icitem AS i
    WHERE i.fbarcode COLLATE public.nocase = p_number AND i.fbarcode <> '' AND i.fitemid <> p_id LIMIT 1;
    IF FOUND THEN
        PERFORM api.basic_data_refusal(format('代码“%s”已经是货品“%s %s”的条码，输入它时会找到那个货品，请换一个代码。',
                                              p_number, holder.fnumber, holder.fname));
    END IF;
    IF coalesce(p_barcode, '') = '' THEN
        RETURN;
    END IF;
    SELECT i.fnumber, i.fname INTO holder FROM icitem AS i WHERE i.fbarcode = p_barcode AND i.fitemid <> p_id LIMIT 1;
    IF FOUND THEN
        PERFORM api.basic_data_refusal(format('条码“%s”已经是货品“%s %s”的条码，一个条码只能给一个货品。',
                                              p_barcode, holder.fnumber, holder.fname));
    END IF;
    SELECT t.fnumber, t.fname INTO holder FROM tblitem AS t
    WHERE t.fitemclassid = 3 AND t.fnumber = p_barcode::citext AND t.fitemid <> p_id LIMIT 1;
    IF FOUND THEN
        PERFORM api.basic_data_refusal(format('条码“%s”与货品“%s %s”的代码相同，输入它时会找不到那个货品，请换一个条码。',
                                              p_barcode, holder.fnumber, holder.fname));
    END IF;
END
$$;

-- Adds (`p_id` 0) or changes an item (`p_detail`) or category of class `p_class` under the
-- category `p_parent` (0 the top), with the code `p_number`, the name `p_name` and, for an
-- item, the values `p_values` of the class's table; returns its id. A changed row keeps its
-- kind, and a category its place.
CREATE FUNCTION api.save_item(p_class integer, p_id bigint, p_parent bigint, p_detail boolean,
                              p_number text, p_name text, p_values jsonb) RETURNS bigint
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('Y20');
    class_table regclass := api.item_class_table(p_class);
    code text := trim(coalesce(p_number, ''));
    title text := trim(coalesce(p_name, ''));
    detail boolean := p_detail;
    parent bigint := coalesce(p_parent, 0);
    stored record;
    path text := '.';
    depth integer := 0;
    id bigint := p_id;
BEGIN
    PERFORM api.take_turn(false);
    IF code = '' THEN
        PERFORM api.basic_data_refusal(api.field_caption(p_class, 'fnumber', '代码') || '不能为空！');
    END IF;
    IF title = '' THEN
        PERFORM api.basic_data_refusal(api.field_caption(p_class, 'fname', '名称') || '不能为空！');
    END IF;
    IF id <> 0 THEN
        SELECT t.fisdetail = 1 AS detail, t.fparentid INTO stored FROM tblitem AS t WHERE t.fitemid = id AND t.fitemclassid = p_class;
        IF NOT FOUND THEN
            PERFORM api.basic_data_refusal('该项目已不存在！');
        END IF;
        detail := stored.detail;
        IF NOT detail THEN
            parent := stored.fparentid;
        END IF;
    END IF;
    PERFORM api.check_item_free(p_class, id, code,
                                CASE WHEN p_class = 3 AND detail THEN trim((SELECT v.value FROM jsonb_each_text(p_values) AS v
                                                                            WHERE lower(v.key) = 'fbarcode')) END);
    IF parent <> 0 THEN
        SELECT coalesce(t.fnbnumber, '.' || t.fitemid || '.'), t.fdepth INTO path, depth FROM tblitem AS t
        WHERE t.fitemid = parent AND t.fitemclassid = p_class AND t.fisdetail = 0;
        IF NOT FOUND THEN
            PERFORM api.basic_data_refusal('所属分类不存在！');
        END IF;
    END IF;
    IF id = 0 THEN
        id := api.next_id('tblItem');
        INSERT INTO tblitem (fnumber, fname, fparentid, fdepth, fnbnumber, fitemid, fitemclassid, fisdetail, fislock)
        VALUES (code, title, parent, depth + 1, path || id || '.', id, p_class,
                CASE WHEN detail THEN 1 ELSE 0 END, 0);
    ELSE
        UPDATE tblitem SET fnumber = code, fname = title, fparentid = parent, fdepth = depth + 1, fnbnumber = path || id || '.'
        WHERE fitemid = id;
    END IF;
    IF detail THEN
        PERFORM api.write_class_row(class_table, id, p_values);
    END IF;
    RETURN id;
END
$$;

-- Deletes item or category `p_id` of class `p_class`, where nothing lies under it and nothing
-- uses it; goods leave the operators' pick lists with it.
CREATE FUNCTION api.remove_item(p_class integer, p_id bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('Y20');
    title text;
    used text;
    class_table text;
BEGIN
    PERFORM api.take_turn(false);
    SELECT t.fname INTO title FROM tblitem AS t WHERE t.fitemid = p_id AND t.fitemclassid = p_class;
    IF NOT FOUND THEN
        PERFORM api.basic_data_refusal('该项目已不存在！');
    END IF;
    IF EXISTS (SELECT 1 FROM tblitem AS t WHERE t.fparentid = p_id) THEN
        PERFORM api.basic_data_refusal(format('分类“%s”下还有项目，不能删除！', title));
    END IF;
    used := api.item_user(p_class, false, p_id);
    IF used <> '' THEN
        PERFORM api.basic_data_refusal(format('“%s”已被%s使用，不能删除！', title, used));
    END IF;
    SELECT lower(trim(c.fitemtable)) INTO class_table FROM tblitemclass AS c WHERE c.fitemclassid = p_class;
    IF to_regclass(format('public.%I', class_table)) IS NOT NULL THEN
        EXECUTE format('DELETE FROM %s WHERE fitemid = $1', to_regclass(format('public.%I', class_table))) USING p_id;
    END IF;
    DELETE FROM tblitem WHERE fitemid = p_id;
    IF p_class = 3 THEN
        DELETE FROM tbliteminput WHERE fitemid = p_id;
    END IF;
END
$$;

-- Locks (`p_locked`) or frees the items `p_ids` of class `p_class`.
CREATE FUNCTION api.lock_items(p_class integer, p_ids bigint[], p_locked boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('Y20');
BEGIN
    PERFORM api.take_turn(false);
    UPDATE tblitem SET fislock = CASE WHEN p_locked THEN 1 ELSE 0 END WHERE fitemid = ANY (p_ids) AND fitemclassid = p_class;
END
$$;

-- Adds (`p_id` 0) or changes an entry of the look-up class `p_class`; returns its id.
CREATE FUNCTION api.save_lookup_entry(p_class integer, p_id bigint, p_number text, p_name text) RETURNS bigint
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('Y20');
    code text := trim(coalesce(p_number, ''));
    title text := trim(coalesce(p_name, ''));
    id bigint := p_id;
BEGIN
    PERFORM api.take_turn(false);
    IF NOT EXISTS (SELECT 1 FROM tblitemclass AS c WHERE c.fitemclassid = p_class AND c.fitemtype = '1') THEN
        PERFORM api.basic_data_refusal('该类别已不存在！');
    END IF;
    IF code = '' THEN
        PERFORM api.basic_data_refusal('代码不能为空！');
    END IF;
    IF title = '' THEN
        PERFORM api.basic_data_refusal('名称不能为空！');
    END IF;
    IF EXISTS (SELECT 1 FROM tblsubtype AS s WHERE s.fitemclassid = p_class AND s.fnumber = code::citext AND s.fitemid <> id) THEN
        PERFORM api.basic_data_refusal(format('代码“%s”已经存在！', code));
    END IF;
    IF id = 0 THEN
        id := api.next_id('tblSubType');
        INSERT INTO tblsubtype (fitemid, fitemclassid, fnumber, fname) VALUES (id, p_class, code, title);
    ELSE
        UPDATE tblsubtype SET fnumber = code, fname = title WHERE fitemid = id AND fitemclassid = p_class;
        IF NOT FOUND THEN
            PERFORM api.basic_data_refusal('该项目已不存在！');
        END IF;
    END IF;
    RETURN id;
END
$$;

-- Deletes entry `p_id` of the look-up class `p_class`, where nothing uses it.
CREATE FUNCTION api.remove_lookup_entry(p_class integer, p_id bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('Y20');
    used text := api.item_user(p_class, true, p_id);
BEGIN
    PERFORM api.take_turn(false);
    IF used <> '' THEN
        PERFORM api.basic_data_refusal(format('“%s”已被%s使用，不能删除！',
                                              (SELECT s.fname FROM tblsubtype AS s WHERE s.fitemid = p_id AND s.fitemclassid = p_class), used));
    END IF;
    DELETE FROM tblsubtype WHERE fitemid = p_id AND fitemclassid = p_class;
END
$$;

-- Leaves exactly the goods `p_items`, at the prices `p_prices` at the same places, as the price
-- list of customer `p_customer`.
CREATE FUNCTION api.replace_customer_prices(p_customer bigint, p_items bigint[], p_prices double precision[]) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('Y20');
BEGIN
    PERFORM api.take_turn(false);
    IF EXISTS (SELECT 1 FROM unnest(p_items) AS g(item) WHERE NOT EXISTS (SELECT 1 FROM icitem AS i WHERE i.fitemid = g.item)) THEN
        PERFORM api.basic_data_refusal('价格表中的货品不存在，请改正后再保存。');
    END IF;
    IF (SELECT count(DISTINCT g.item) FROM unnest(p_items) AS g(item)) <> cardinality(p_items) THEN
        PERFORM api.basic_data_refusal('价格表中有货品占了两行，请删去一行后再保存。');
    END IF;
    IF EXISTS (SELECT 1 FROM unnest(p_prices) AS p(price) WHERE p.price IS NULL OR p.price < 0) THEN
        PERFORM api.basic_data_refusal('价格表中的销售单价不能小于0，请改正后再保存。');
    END IF;
    IF cardinality(p_prices) IS DISTINCT FROM cardinality(p_items) OR NOT api.all_figures(p_prices, 0) THEN
        PERFORM api.figure_refusal('价格表中的销售单价');
    END IF;
    DELETE FROM tblcustomerprice WHERE fcustomerid = p_customer;
    INSERT INTO tblcustomerprice (fcustomerid, fitemid, fprice)
    SELECT p_customer, g.item, g.price FROM unnest(p_items, p_prices) WITH ORDINALITY AS g(item, price, place) ORDER BY g.place;
END
$$;
