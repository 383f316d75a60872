-- What each operator keeps for the work of the set: the pick list the bill editors enter as new
-- lines, and the widths of the lists' columns. Any logged-in operator writes them; the pick
-- list is always the operator's own, whoever the caller names.

-- Leaves exactly the goods `p_items`, with the quantities `p_qtys` at the same places, as the
-- logged-in operator's pick list, in that order, each with its goods unit.
CREATE FUNCTION api.replace_pick_list(p_items bigint[], p_qtys double precision[]) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator();
BEGIN
    PERFORM api.take_turn(false);
    DELETE FROM tbliteminput WHERE fuserid = who;
    INSERT INTO tbliteminput (fitemid, fstockid, funitid, fqty, fuserid)
    SELECT g.item, 0, coalesce((SELECT c.funitid FROM icitem AS c WHERE c.fitemid = g.item), 0), g.qty, who
    FROM unnest(p_items, p_qtys) WITH ORDINALITY AS g(item, qty, place) ORDER BY g.place;
END
$$;

-- Keeps the widths `p_widths` of the columns of list `p_table`, for widths of kind `p_type`
-- (0 the presets), in place of those kept.
CREATE FUNCTION api.store_widths(p_table text, p_type integer, p_widths integer[]) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
    PERFORM api.operator();
    DELETE FROM t_gs_tableinfo WHERE ftablename = p_table AND ftype = p_type;
    INSERT INTO t_gs_tableinfo (ftablename, fwidth, fsequence, ftype)
    SELECT p_table, w.width, w.place - 1, p_type FROM unnest(p_widths) WITH ORDINALITY AS w(width, place);
END
$$;
