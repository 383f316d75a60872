-- What each operator keeps for the work of the set: the pick list the bill editors enter as new
-- lines, and the widths of the lists' columns (which the set keeps once for all operators). Any
-- logged-in operator writes them, within what a list holds; the pick list is always the
-- operator's own, whoever the caller names.

-- Leaves exactly the goods `p_items`, with the quantities `p_qtys` at the same places, as the
-- logged-in operator's pick list, in that order, each with its goods unit.
CREATE FUNCTION api.replace_pick_list(p_items bigint[], p_qtys double precision[]) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator();
BEGIN
    IF cardinality(p_items) IS DISTINCT FROM cardinality(p_qtys) OR cardinality(p_items) > 10000
       OR array_position(p_items, NULL) IS NOT NULL OR NOT api.all_figures(p_qtys, 0) THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = '服务器拒绝了这项操作：常用货品的货品或数量不对（数量要在 0 到 10^15 之间，最多一万个货品）。请改正后再保存。';
    END IF;
    PERFORM api.take_turn(false);
    DELETE FROM tbliteminput WHERE fuserid = who;
    INSERT INTO tbliteminput (fitemid, fstockid, funitid, fqty, fuserid)
    SELECT g.item, 0, coalesce((SELECT c.funitid FROM icitem AS c WHERE c.fitemid = g.item), 0), g.qty, who
    FROM unnest(p_items, p_qtys) WITH ORDINALITY AS g(item, qty, place) ORDER BY g.place;
END
$$;

-- Keeps the widths `p_widths` of the columns of list `p_table`, for widths of kind `p_type`
-- (0 the presets, 1 those the operators left; up to 9), in place of those kept: up to a thousand columns,
-- each 0 to 1,000,000 twips, under a list's name as the program gives it (a letter, then up to
-- 63 letters, digits and underscores). So that no flood of made-up lists fills the server, a
-- write that adds columns is refused where the set would then keep more than 200,000 widths
-- (every list of the program, each with its presets, keeps a few thousand).
CREATE FUNCTION api.store_widths(p_table text, p_type integer, p_widths integer[]) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    added bigint;
BEGIN
    PERFORM api.operator();
    IF p_table !~ '^[A-Za-z][A-Za-z0-9_]{0,63}$' OR p_type NOT BETWEEN 0 AND 9 OR cardinality(p_widths) > 1000
       OR EXISTS (SELECT 1 FROM unnest(p_widths) AS w(width) WHERE w.width IS NULL OR w.width NOT BETWEEN 0 AND 1000000) THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = '服务器拒绝了这项操作：列表的栏目宽度不对（每栏 0 到 1000000，最多一千栏）。请重新调整栏目宽度。';
    END IF;
    WITH dropped AS (DELETE FROM t_gs_tableinfo WHERE ftablename = p_table AND ftype = p_type RETURNING 1)
    SELECT cardinality(p_widths) - count(*) INTO added FROM dropped;
    IF added > 0 AND (SELECT count(*) FROM t_gs_tableinfo) + cardinality(p_widths) > 200000 THEN
        RAISE EXCEPTION USING ERRCODE = '54000',
            MESSAGE = '服务器拒绝了这项操作：账套保存的列表栏目宽度已达 200000 栏的上限，这个列表的宽度没有保存。请管理员清理不再使用的列表宽度（t_GS_tableInfo）。';
    END IF;
    INSERT INTO t_gs_tableinfo (ftablename, fwidth, fsequence, ftype)
    SELECT p_table, w.width, w.place - 1, p_type FROM unnest(p_widths) WITH ORDINALITY AS w(width, place);
END
$$;
