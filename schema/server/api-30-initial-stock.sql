-- The goods' initial stock (初始数据), as the program keeps it in a file (InitialStock): the
-- operator needs the right W03.

-- Moves item `p_item`'s initial rows into its warehouses `p_sign` times, a row naming none in
-- `p_default`; nothing without a default warehouse.
CREATE FUNCTION api.post_initial_places(p_item bigint, p_sign integer, p_default bigint) RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    INSERT INTO tblwarehousestock (fitemid, fstockid, fqty)
    SELECT b.fitemid, CASE WHEN coalesce(b.fstockid, 0) = 0 THEN p_default ELSE b.fstockid END AS place,
           public.round(p_sign * public.total(b.fqty), 6)
    FROM tblstockbal AS b WHERE p_default <> 0 AND b.fitemid = p_item AND b.fyear IS NULL AND coalesce(b.ftypeid, 0) = 0
    GROUP BY b.fitemid, place ORDER BY b.fitemid, place
    ON CONFLICT (fitemid, fstockid) DO UPDATE SET fqty = public.round(tblwarehousestock.fqty + excluded.fqty, 6)
$$;

-- Replaces item `p_item`'s initial rows by `p_rows` (an array of {qty, price, amount, memo,
-- warehouse}, warehouse 0 for none), in their order, and moves the stock by the difference,
-- a row naming no warehouse into `p_default`. Refused where a figure is none the set keeps.
CREATE FUNCTION api.replace_initial_rows(p_item bigint, p_rows jsonb, p_default bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    old_qty double precision;
    old_amount double precision;
    new_qty double precision;
    new_amount double precision;
    unfit text := (SELECT min(api.unfit_figure(r.value, '{"item": 1e15, "qty": 1e15, "price": 1e15, "amount": 1e15, "warehouse": 1e15}'))
                   FROM jsonb_array_elements(p_rows) AS r WHERE jsonb_typeof(r.value) = 'object');
BEGIN
    IF unfit IS NOT NULL THEN
        PERFORM api.figure_refusal('初始数据的 ' || unfit);
    END IF;
    SELECT public.total(b.fqty), public.total(b.famount) INTO old_qty, old_amount FROM tblstockbal AS b
    WHERE b.fitemid = p_item AND b.fyear IS NULL AND coalesce(b.ftypeid, 0) = 0;
    PERFORM api.post_initial_places(p_item, -1, p_default);
    DELETE FROM tblstockbal AS b WHERE b.fitemid = p_item AND b.fyear IS NULL AND coalesce(b.ftypeid, 0) = 0;
    INSERT INTO tblstockbal (fitemid, fqty, fprice, famount, fmemory, fstockid)
    SELECT p_item, x.qty, x.price, x.amount, x.memo, nullif(x.warehouse, 0)
    FROM ROWS FROM (jsonb_to_recordset(p_rows) AS (qty double precision, price double precision, amount double precision,
                                                   memo text, warehouse bigint))
         WITH ORDINALITY AS x(qty, price, amount, memo, warehouse, place)
    ORDER BY x.place;
    SELECT public.total(y.qty), public.total(y.amount) INTO new_qty, new_amount
    FROM jsonb_to_recordset(p_rows) AS y(qty double precision, amount double precision);
    PERFORM api.post_initial_places(p_item, 1, p_default);
    INSERT INTO tbltimestock (fitemid, fqty, famount)
    VALUES (p_item, public.round(new_qty - old_qty, 6), public.round(new_amount - old_amount, 6))
    ON CONFLICT (fitemid) DO UPDATE SET fqty = public.round(tbltimestock.fqty + excluded.fqty, 6),
                                        famount = public.round(tbltimestock.famount + excluded.famount, 6);
END
$$;

-- Replaces the initial rows of each item of `p_rows` (an array of {item, qty, price, amount,
-- memo, warehouse}, warehouse 0 for none) by the rows given for it, in their order, and moves
-- the stock by the difference, as the logged-in operator with the right W03.
CREATE FUNCTION api.save_initial_stock(p_rows jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator_with('W03');
    default_stock bigint := api.parameter(47);
    given record;
BEGIN
    PERFORM api.take_turn(false);
    -- Each item in the order first given keeps every row given for it, one a warehouse.
    FOR given IN SELECT (x.row->>'item')::bigint AS item, jsonb_agg(x.row ORDER BY x.place) AS item_rows
                 FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS x(row, place)
                 GROUP BY (x.row->>'item')::bigint ORDER BY min(x.place) LOOP
        PERFORM api.replace_initial_rows(given.item, given.item_rows, default_stock);
    END LOOP;
END
$$;
