-- What the functions that write bills share: the right a kind's work takes, the set's options
-- and its closed periods, as the program reads them.

-- The right numbered for work `p_work` ('01' writing, changing, cancelling and deleting; '02'
-- checking) on bills of kind `p_kind`: the kind's letter and the number. NULL for a kind no
-- module issues, which only an administrator writes. In SQL bound to what it names when it is
-- made, as the small formulas a save uses are: a query that calls it has it worked in.
CREATE FUNCTION api.kind_right(p_kind integer, p_work text) RETURNS text
    LANGUAGE sql IMMUTABLE
RETURN (CASE p_kind WHEN 1 THEN 'A' WHEN 2 THEN 'D' WHEN 3 THEN 'B' WHEN 4 THEN 'E' WHEN 5 THEN 'C'
                    WHEN 7 THEN 'F' WHEN 8 THEN 'G' WHEN 9 THEN 'H' END) || p_work;

-- The parameter rows `p_rows` of the set as numbers, in one read (a save reads several): 0 where
-- a row is missing or no number.
CREATE FUNCTION api.parameters(p_rows integer[]) RETURNS integer[]
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN ARRAY(SELECT coalesce((SELECT CASE WHEN trim(s.fvalue) ~ '^-?[0-9]{1,9}$' THEN trim(s.fvalue)::integer END
                                  FROM tblsysteminfo AS s WHERE s.ftypeid = r.id), 0)
                 FROM unnest(p_rows) WITH ORDINALITY AS r(id, place) ORDER BY r.place);
END
$$;

-- A parameter row of the set as a number (api.parameters).
CREATE FUNCTION api.parameter(p_row integer) RETURNS integer
    LANGUAGE sql STABLE
RETURN (api.parameters(ARRAY[p_row]))[1];

-- The closed period the date `p_date` lies in, as "<year>年第<month>期", or for a date before the
-- set's first period, whose stock the initial rows hold, that period's name followed by "之前";
-- NULL where it lies in the current period or after it.
CREATE FUNCTION api.closed_period(p_date text) RETURNS text
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    y integer;
    m integer;
BEGIN
    IF NOT coalesce(p_date ~ '^[0-9]{4}-[0-9]{2}', false) OR api.parameter(4) = 0 THEN
        RETURN NULL;
    END IF;
    y := substr(p_date, 1, 4)::integer;
    m := substr(p_date, 6, 2)::integer;
    IF (y, m) >= (api.parameter(4), api.parameter(5)) THEN
        RETURN NULL;
    ELSIF (y, m) < (api.parameter(1), api.parameter(2)) THEN
        RETURN format('%s年第%s期之前', api.parameter(1), api.parameter(2));
    END IF;
    RETURN format('%s年第%s期', y, m);
END
$$;

-- Locks the bills `p_ids` and tests each as the logged-in operator, who needs the right for
-- work `p_work` of its kind: where `p_period` and the set keeps all its kinds, that it lies in
-- no closed period; that its status is not set (or with `p_status_set` false, is set); that it
-- is not cancelled (or with `p_cancelled` false, is). Answers the first bill that fails and
-- why: 1 its status, 2 its cancellation, 3 the closed period (given); reason -1 where no bill
-- is found; no row where all pass. It runs with the caller's rights: the functions that write
-- the bills call it in their turn, and a clerk calling it by hand may lock no row.
CREATE FUNCTION api.bills_refusal(p_ids bigint[], p_work text, p_period boolean, p_status_set boolean, p_cancelled boolean)
    RETURNS TABLE (fbillno text, reason integer, closed text)
    LANGUAGE plpgsql VOLATILE STRICT SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    bill record;
BEGIN
    FOR bill IN SELECT b.finterid, b.fbillno, b.ftrantype, b.fstatus, b.fcancellation, b.fdate FROM icstockbill AS b
                WHERE b.finterid = ANY (p_ids) ORDER BY b.finterid FOR UPDATE LOOP
        PERFORM api.operator_with(api.kind_right(bill.ftrantype, p_work));
        fbillno := bill.fbillno;
        closed := CASE WHEN p_period AND api.parameter(47) <> 0 THEN api.closed_period(bill.fdate) END;
        reason := CASE WHEN closed IS NOT NULL THEN 3
                       WHEN (bill.fstatus <> 0) = p_status_set THEN 1
                       WHEN (bill.fcancellation <> 0) = p_cancelled THEN 2 END;
        IF reason IS NOT NULL THEN
            RETURN NEXT;
            RETURN;
        END IF;
    END LOOP;
    IF fbillno IS NULL THEN
        reason := -1;
        RETURN NEXT;
    END IF;
END
$$;

-- Checks (`p_check`) or unchecks the bills `p_ids` as the logged-in operator, who needs the
-- checking right of each bill's kind; the checker is the operator, never the caller's word.
-- A set that keeps all its kinds unchecks nothing of a closed period. Where a bill stops it,
-- nothing is written and the answer names the bill and why (api.bills_refusal); no row where
-- no bill is found, and an empty bill number where all is done.
CREATE FUNCTION api.check_bills(p_ids bigint[], p_check boolean)
    RETURNS TABLE (fbillno text, reason integer, closed text)
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.operator();
    refusal record;
BEGIN
    PERFORM api.take_turn(false);
    SELECT * INTO refusal FROM api.bills_refusal(p_ids, '02', NOT p_check, p_check, true) AS r;
    IF FOUND THEN
        IF refusal.reason >= 0 THEN
            RETURN QUERY SELECT refusal.fbillno, refusal.reason, refusal.closed;
        END IF;
        RETURN;
    END IF;
    IF NOT p_check THEN
        PERFORM api.owed_uncheck_refusal(p_ids);
    END IF;
    UPDATE icstockbill AS b SET fchecker = CASE WHEN p_check THEN who ELSE 0 END, fstatus = CASE WHEN p_check THEN 1 ELSE 0 END
    WHERE b.finterid = ANY (p_ids);
    RETURN QUERY SELECT ''::text, 0, NULL::text;
END
$$;
