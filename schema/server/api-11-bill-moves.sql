-- Cancelling, uncancelling and deleting bills: each moves the bills' lines out of the stock, or
-- back into it, as the program moves them in a file (StockPosting, WarehouseStock).

-- The sign bills of kind `p_kind` move the company's stock with: receipts and counts +1,
-- issues -1, a transfer and the initial rows 0.
CREATE FUNCTION api.kind_sign(p_kind integer) RETURNS integer
    LANGUAGE sql IMMUTABLE
RETURN CASE WHEN p_kind IN (1, 2, 5, 6, 7) THEN 1 WHEN p_kind IN (3, 4, 8) THEN -1 ELSE 0 END;

-- What bill `p_bill` moves in each warehouse (fitemid, fstockid, fqty), a line naming none in
-- `p_default`: receipts and counts as stored, issues and a transfer's source negated, a
-- transfer's destination as stored.
CREATE FUNCTION api.bill_places(p_bill bigint, p_default bigint)
    RETURNS TABLE (fitemid integer, fstockid bigint, fqty double precision)
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN QUERY
    SELECT e.fitemid, CASE WHEN coalesce(h.fstockid1, 0) = 0 THEN p_default ELSE h.fstockid1 END,
           CASE WHEN h.ftrantype IN (3, 4, 8, 9) THEN -e.fqty ELSE e.fqty END
    FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid
    WHERE h.finterid = p_bill AND h.ftrantype IN (1, 2, 3, 4, 5, 7, 8, 9)
    UNION ALL
    SELECT e.fitemid, CASE WHEN coalesce(h.fstockid2, 0) = 0 THEN p_default ELSE h.fstockid2 END, e.fqty
    FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid
    WHERE h.finterid = p_bill AND h.ftrantype = 9;
END
$$;

-- Moves bill `p_bill`'s lines into the company's stock `p_sign` times, and with a default
-- warehouse `p_default` (a set that keeps all its kinds) into its warehouses `p_direction` times.
CREATE FUNCTION api.post_bill(p_bill bigint, p_sign integer, p_direction integer, p_default bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    IF p_default <> 0 AND p_direction <> 0 THEN
        INSERT INTO tblwarehousestock (fitemid, fstockid, fqty)
        SELECT m.fitemid, m.fstockid, public.round(p_direction * public.total(m.fqty), 6) FROM api.bill_places(p_bill, p_default) AS m
        GROUP BY m.fitemid, m.fstockid ORDER BY m.fitemid, m.fstockid
        ON CONFLICT (fitemid, fstockid) DO UPDATE SET fqty = public.round(tblwarehousestock.fqty + excluded.fqty, 6);
    END IF;
    IF p_sign <> 0 THEN
        INSERT INTO tbltimestock (fitemid, fqty, famount)
        SELECT e.fitemid, public.round(p_sign * public.total(e.fqty), 6), public.round(p_sign * public.total(e.famount), 6)
        FROM icstockbillentry AS e WHERE e.finterid = p_bill GROUP BY e.fitemid ORDER BY e.fitemid
        ON CONFLICT (fitemid) DO UPDATE SET fqty = public.round(tbltimestock.fqty + excluded.fqty, 6),
                                            famount = public.round(tbltimestock.famount + excluded.famount, 6);
    END IF;
END
$$;

-- Cancels ('cancel'), uncancels ('uncancel') or deletes ('delete') the bills `p_ids` as the
-- logged-in operator, who needs the writing right of each bill's kind. Where a bill stops it,
-- nothing is written and the answer names the bill and why (api.bills_refusal); where the
-- set forbids negative stock and the move takes goods below zero, nothing is written and the
-- answer (reason 4) lists each item below zero: its code, name, model and unit, what the move
-- took and what is left, and for a warehouse its name. An empty bill number where all is done.
CREATE FUNCTION api.move_bills(p_ids bigint[], p_action text)
    RETURNS TABLE (fbillno text, reason integer, closed text, fitemid integer, fnumber text, fname text, fmodel text,
                   funit text, ftaken double precision, fqty double precision, fplace text)
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    bill record;
    refusal record;
    direction integer := CASE p_action WHEN 'uncancel' THEN 1 ELSE -1 END;
    default_stock bigint := api.parameter(47);
    refuse_negative boolean := api.parameter(42) = 1;
    short record;
BEGIN
    PERFORM api.take_turn(false);
    IF p_action NOT IN ('cancel', 'uncancel', 'delete') THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '服务器拒绝了这项操作：没有这样的单据操作。';
    END IF;
    SELECT * INTO refusal FROM api.bills_refusal(p_ids, '01', true, true, p_action <> 'uncancel') AS r;
    IF FOUND THEN
        IF refusal.reason >= 0 THEN
            fbillno := refusal.fbillno;
            reason := refusal.reason;
            closed := refusal.closed;
            RETURN NEXT;
        END IF;
        RETURN;
    END IF;
    BEGIN
        FOR bill IN SELECT b.finterid, b.ftrantype FROM icstockbill AS b WHERE b.finterid = ANY (p_ids) ORDER BY b.finterid LOOP
            PERFORM api.post_bill(bill.finterid, direction * api.kind_sign(bill.ftrantype), direction, default_stock);
        END LOOP;
        IF refuse_negative THEN
            reason := 4;
            fbillno := '';
            closed := NULL;
            FOR short IN
                SELECT s.fitemid, coalesce(c.fnumber, '') AS fnumber, coalesce(c.fname, '') AS fname, coalesce(c.fmodel, '') AS fmodel,
                       coalesce(c.funit, '') AS funit, public.round(t.qty, 6) AS taken, s.fqty, NULL::text AS place,
                       0 AS warehouses, ''::text AS placenumber
                FROM (SELECT e.fitemid, public.round(public.total(-direction * api.kind_sign(h.ftrantype) * e.fqty), 6) AS qty
                      FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid
                      WHERE h.finterid = ANY (p_ids) GROUP BY e.fitemid) AS t
                JOIN tbltimestock AS s ON s.fitemid = t.fitemid LEFT JOIN icitem AS c ON c.fitemid = s.fitemid
                WHERE public.round(s.fqty, 6) < 0 AND public.round(t.qty, 6) > 0
                UNION ALL
                SELECT p.fitemid, coalesce(c.fnumber, ''), coalesce(c.fname, ''), coalesce(c.fmodel, ''), coalesce(c.funit, ''),
                       public.round(t.qty, 6), p.fqty, coalesce(w.fname, ''), 1, coalesce(w.fnumber, '')
                FROM (SELECT m.fitemid, m.fstockid, public.total(-direction * m.fqty) AS qty
                      FROM unnest(p_ids) AS i(id), api.bill_places(i.id, default_stock) AS m
                      WHERE default_stock <> 0 GROUP BY m.fitemid, m.fstockid) AS t
                JOIN tblwarehousestock AS p ON p.fitemid = t.fitemid AND p.fstockid = t.fstockid
                LEFT JOIN icitem AS c ON c.fitemid = p.fitemid LEFT JOIN tblstock AS w ON w.fitemid = p.fstockid
                WHERE public.round(p.fqty, 6) < 0 AND public.round(t.qty, 6) > 0
                ORDER BY warehouses, fnumber, fitemid, placenumber
            LOOP
                fitemid := short.fitemid; fnumber := short.fnumber; fname := short.fname; fmodel := short.fmodel; funit := short.funit;
                ftaken := short.taken; fqty := short.fqty; fplace := short.place;
                RETURN NEXT;
            END LOOP;
            IF fitemid IS NOT NULL THEN
                -- Undoes the moves and keeps the rows to answer with.
                RAISE EXCEPTION USING ERRCODE = 'P0004';
            END IF;
        END IF;
    EXCEPTION WHEN assert_failure THEN
        RETURN;
    END;
    IF p_action = 'delete' THEN
        INSERT INTO tblbillnoadd (finterid, ftypeid, fbillnumber)
        SELECT trim(b.fbillnumber)::bigint, b.ftrantype, b.fbillno FROM icstockbill AS b
        WHERE b.finterid = ANY (p_ids) AND trim(coalesce(b.fbillnumber, '')) ~ '^[0-9]{1,18}$' AND trim(b.fbillnumber)::bigint > 0
        ON CONFLICT (ftypeid, finterid) DO NOTHING;
        DELETE FROM icstockbill AS b WHERE b.finterid = ANY (p_ids);
        DELETE FROM icstockbillentry AS e WHERE e.finterid = ANY (p_ids);
    ELSE
        UPDATE icstockbill AS b SET fcancellation = CASE WHEN p_action = 'cancel' THEN 1 ELSE 0 END WHERE b.finterid = ANY (p_ids);
    END IF;
    DELETE FROM tbltimestock AS s WHERE s.fqty = 0 AND s.famount = 0;
    fbillno := '';
    reason := 0;
    closed := NULL;
    fitemid := NULL;
    RETURN NEXT;
END
$$;
