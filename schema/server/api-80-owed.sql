-- Money owed by customers and to suppliers, as the program keeps it in a file (common/owed):
-- opening balances (W03), credit limits (Y20), 收款单 (J01, J02) and 付款单 (K01, K02) with what
-- each sets against which bill, and the balances a month close carries. The functions name
-- tables a set made before them may lack, so each is PL/pgSQL, looked up when it runs.

-- The side a payment kind lowers: 1 what customers owe (收款单, 10), 2 what is owed to suppliers
-- (付款单, 11); NULL for any other kind.
CREATE FUNCTION api.owed_side(p_kind integer) RETURNS integer
    LANGUAGE sql IMMUTABLE
RETURN CASE p_kind WHEN 10 THEN 1 WHEN 11 THEN 2 END;

-- The name of the side's payments, and of its parties.
CREATE FUNCTION api.owed_payment_name(p_side integer) RETURNS text
    LANGUAGE sql IMMUTABLE
RETURN CASE p_side WHEN 1 THEN '收款单' ELSE '付款单' END;

CREATE FUNCTION api.owed_party_name(p_side integer) RETURNS text
    LANGUAGE sql IMMUTABLE
RETURN CASE p_side WHEN 1 THEN '客户' ELSE '供应商' END;

-- Refuses the work under way with `p_message`.
CREATE FUNCTION api.owed_refusal(p_message text) RETURNS void
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = '服务器拒绝了这项操作：' || coalesce(p_message, '');
END
$$;

-- Refuses the work under way with reason `p_code` and its arguments, which the program words
-- (OwedReasons): the side first where the reason names a payment, a party or bills.
CREATE FUNCTION api.owed_reason(p_code text, p_args text[] DEFAULT '{}') RETURNS void
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '55000',
        MESSAGE = '服务器拒绝了这项操作：owed:' || p_code || ':' || array_to_json(coalesce(p_args, '{}'))::text;
END
$$;

-- A figure of a message, to the cent.
CREATE FUNCTION api.owed_money(p_value double precision) RETURNS text
    LANGUAGE sql IMMUTABLE
RETURN to_char(p_value, 'FM999999999999990.00');

-- Whether `p_value` is an amount a payment takes: at least a cent and below 10^15.
CREATE FUNCTION api.owed_amount(p_value double precision) RETURNS boolean
    LANGUAGE sql IMMUTABLE
RETURN coalesce(p_value <> 'NaN' AND p_value < 1e15 AND public.round(p_value, 2) > 0, false);

-- Whether `p_value` is an amount a row of a payment takes: at least a cent either way (a
-- credit's rows are negative) and below 10^15.
CREATE FUNCTION api.owed_row_amount(p_value double precision) RETURNS boolean
    LANGUAGE sql IMMUTABLE
RETURN coalesce(p_value <> 'NaN' AND abs(p_value) < 1e15 AND public.round(p_value, 2) <> 0, false);

-- The name of a payment's figure `p_key` (api.unfit_figure's answer) in the operator's words.
CREATE FUNCTION api.owed_figure_name(p_side integer, p_key text) RETURNS text
    LANGUAGE sql IMMUTABLE
RETURN CASE p_key WHEN 'partner' THEN api.owed_party_name(p_side) WHEN 'amount' THEN '金额' WHEN 'account' THEN '结算账户'
                  WHEN 'bill' THEN '核销的单据' ELSE '数值' END;

-- Refuses a date `p_date` in a closed period (api.closed_period): with `p_action` for unchecking
-- and deleting, else for saving; as the program words it.
CREATE FUNCTION api.owed_closed(p_date text, p_action boolean) RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    closed text := api.closed_period(p_date);
BEGIN
    IF closed IS NULL THEN
        RETURN;
    ELSIF closed LIKE '%之前' AND p_action THEN
        PERFORM api.owed_refusal(format('单据日期在账套启用期间（%s）之前，不能反审核、作废、恢复或删除！'
                                        '账套的期初数据是启用时的库存，启用以前的单据只能审核，或在审核前把日期改在启用期间或以后。',
                                        left(closed, length(closed) - 2)));
    ELSIF closed LIKE '%之前' THEN
        PERFORM api.owed_refusal(format(E'单据日期在账套启用期间（%s）之前，不能保存！\n'
                                        '账套的期初数据是启用时的库存，请把单据日期改在启用期间或以后。', left(closed, length(closed) - 2)));
    ELSIF p_action THEN
        PERFORM api.owed_refusal(format(E'%s已经结账，该期间的单据不能反审核、作废、恢复或删除！\n如确需改动，请先反结账。', closed));
    ELSE
        PERFORM api.owed_refusal(format(E'%s已经结账，不能保存日期在该期间的单据！\n请把单据日期改在以后的期间，或先反结账。', closed));
    END IF;
END
$$;

-- Whether party `p_party` of side `p_side` is in the set.
CREATE FUNCTION api.owed_party_exists(p_side integer, p_party bigint) RETURNS boolean
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    IF p_side = 1 THEN
        RETURN EXISTS (SELECT 1 FROM tblorganization WHERE fitemid = p_party);
    END IF;
    RETURN EXISTS (SELECT 1 FROM tblsupply WHERE fitemid = p_party);
END
$$;

-- What is open of party `p_party` of side `p_side` before the payment `p_except`: its opening
-- balance (item 0), its checked bills not cancelled and what its payments left on account
-- (item -1, a credit), with what its other payments settled of each. The program reads the same
-- text on a file (OwedRules), which puts it here.
CREATE FUNCTION api.owed_open_items(p_side integer, p_party bigint, p_except bigint)
    RETURNS TABLE (item bigint, billno text, fdate text, kind integer, amount double precision, settled double precision,
                   place integer)
    LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
/*owed-open-items*/;
END
$$;

-- What payments of side `p_side` other than `p_except` set against item `p_bill` of party
-- `p_party` (0: its opening balance).
CREATE FUNCTION api.owed_settled(p_side integer, p_party bigint, p_bill bigint, p_except bigint) RETURNS double precision
    LANGUAGE sql STABLE
RETURN coalesce((SELECT i.settled FROM api.owed_open_items(p_side, p_party, p_except) AS i WHERE i.item = p_bill), 0);

-- Refuses the row `p_place` of a payment of side `p_side` by `p_party` (`p_except` when it is
-- being changed) that sets `p_amount` against item `p_bill`, as the program does: a bill that is
-- not a checked, uncancelled bill of the party and the side, a row whose sign is not its item's
-- (a credit's rows are negative), or one that takes more than is open.
CREATE FUNCTION api.owed_check_row(p_side integer, p_party bigint, p_except bigint, p_place integer, p_bill bigint,
                                   p_amount double precision) RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    bill record;
    open_item record;
    left_open double precision;
    number text;
BEGIN
    IF NOT api.owed_row_amount(p_amount) THEN
        PERFORM api.owed_reason('row_amount', ARRAY[p_place::text]);
    END IF;
    SELECT i.billno, public.round(i.amount - i.settled, 2) AS rest INTO open_item
    FROM api.owed_open_items(p_side, p_party, p_except) AS i WHERE i.item = p_bill;
    IF NOT FOUND AND p_bill = 0 THEN
        PERFORM api.owed_reason('no_opening', ARRAY[p_side::text]);
    ELSIF NOT FOUND AND p_bill = -1 THEN
        PERFORM api.owed_reason('no_on_account', ARRAY[p_side::text]);
    ELSIF NOT FOUND THEN
        SELECT b.fbillno, b.ftrantype, b.fstatus, b.fcancellation, CASE p_side WHEN 1 THEN b.fcustomerid ELSE b.fsupplyid END AS party
        INTO bill FROM icstockbill AS b WHERE b.finterid = p_bill;
        IF NOT FOUND THEN
            PERFORM api.owed_reason('bill_gone', ARRAY[p_bill::text]);
        ELSIF bill.ftrantype <> (CASE p_side WHEN 1 THEN 4 ELSE 1 END) THEN
            PERFORM api.owed_reason('bill_kind', ARRAY[p_side::text, bill.fbillno]);
        ELSIF bill.fcancellation <> 0 THEN
            PERFORM api.owed_reason('bill_cancelled', ARRAY[bill.fbillno]);
        ELSIF bill.party IS DISTINCT FROM p_party THEN
            PERFORM api.owed_reason('bill_of_other', ARRAY[p_side::text, bill.fbillno]);
        END IF;
        PERFORM api.owed_reason('bill_unchecked', ARRAY[bill.fbillno]);
    END IF;
    number := CASE p_bill WHEN -1 THEN CASE p_side WHEN 1 THEN '预收款' ELSE '预付款' END ELSE open_item.billno END;
    left_open := open_item.rest;
    IF (public.round(p_amount, 2) < 0) <> (left_open < 0) THEN
        PERFORM api.owed_reason('row_sign', ARRAY[p_place::text, number, api.owed_money(left_open), api.owed_money(p_amount)]);
    END IF;
    IF abs(public.round(p_amount, 2)) > abs(left_open) THEN
        PERFORM api.owed_reason('row_over', ARRAY[number, api.owed_money(left_open), api.owed_money(p_amount)]);
    END IF;
END
$$;

-- How far the money on account of party `p_party` of side `p_side` falls below what its payments
-- take of it; 0 where it does not.
CREATE FUNCTION api.owed_shortfall(p_side integer, p_party bigint) RETURNS double precision
    LANGUAGE sql STABLE
RETURN coalesce((SELECT i.amount FROM api.owed_open_items(p_side, p_party, 0) AS i WHERE i.item = -1 AND i.amount > 0), 0);

-- Refuses the work that leaves the money on account of party `p_party` of side `p_side` below
-- what its payments took of it.
CREATE FUNCTION api.owed_overdrawn_refusal(p_side integer, p_party bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    shortfall double precision := api.owed_shortfall(p_side, p_party);
BEGIN
    IF shortfall > 0 THEN
        PERFORM api.owed_reason('overdrawn', ARRAY[p_side::text, api.owed_party_code(p_side, p_party), api.owed_money(shortfall)]);
    END IF;
END
$$;

-- The code of party `p_party` of side `p_side`, or its id where it has none.
CREATE FUNCTION api.owed_party_code(p_side integer, p_party bigint) RETURNS text
    LANGUAGE sql STABLE
RETURN coalesce((SELECT nullif(n.fnumber, '') FROM (SELECT fnumber FROM tblorganization WHERE p_side = 1 AND fitemid = p_party
                                                  UNION ALL SELECT fnumber FROM tblsupply WHERE p_side = 2 AND fitemid = p_party) AS n
                 LIMIT 1), p_party::text);

-- Whether a payment of kind `p_kind` other than `p_except` carries the number `p_number`.
CREATE FUNCTION api.owed_number_carried(p_kind integer, p_number text, p_except bigint) RETURNS boolean
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN EXISTS (SELECT 1 FROM tblpayment AS p
                   WHERE p.ftrantype = p_kind AND p.finterid <> p_except AND api.same_number(btrim(p.fbillno), btrim(p_number)));
END
$$;

-- Takes the number of a new payment of kind `p_kind` dated `p_date`: the counter's next that no
-- payment of the kind carries; moves the counter.
CREATE FUNCTION api.owed_take_number(p_kind integer, p_date date) RETURNS text
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    numbering record;
    dated text;
    n bigint;
    number text;
BEGIN
    SELECT m.fpreletter, m.fbillno AS counter, m.flength AS width, coalesce(m.fylength, 2) AS digits INTO numbering
    FROM tblmaxbillno AS m WHERE m.ftypeid = p_kind FOR UPDATE;
    IF NOT FOUND THEN
        PERFORM api.owed_reason('no_numbering', ARRAY[api.owed_side(p_kind)::text]);
    END IF;
    IF numbering.digits NOT BETWEEN 0 AND 4 THEN
        PERFORM api.owed_reason('year_digits', ARRAY[numbering.digits::text]);
    END IF;
    dated := api.dated_pattern(coalesce(numbering.fpreletter, ''), numbering.digits, p_date);
    n := numbering.counter + 1;
    LOOP
        number := api.numbered(dated, n, numbering.width);
        EXIT WHEN NOT api.owed_number_carried(p_kind, number, 0);
        IF position('序号' IN dated) = 0 THEN
            PERFORM api.owed_reason('no_serial', ARRAY[number]);
        END IF;
        n := n + 1;
    END LOOP;
    UPDATE tblmaxbillno AS m SET fbillno = n WHERE m.ftypeid = p_kind;
    RETURN number;
END
$$;

-- The stored payment `p_id`, locked: its kind, status, date and number; refused where there is
-- none (or none of kind `p_kind` where given) and, with `p_unchecked`, where it is checked.
CREATE FUNCTION api.owed_stored(p_id bigint, p_kind integer, p_unchecked boolean,
                                OUT kind integer, OUT status integer, OUT day text, OUT number text)
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    SELECT p.ftrantype, p.fstatus, p.fdate, p.fbillno INTO kind, status, day, number FROM tblpayment AS p WHERE p.finterid = p_id FOR UPDATE;
    IF NOT FOUND OR (p_kind IS NOT NULL AND kind <> p_kind) THEN
        PERFORM api.owed_reason('payment_gone');
    END IF;
    IF p_unchecked AND status <> 0 THEN
        PERFORM api.owed_reason('payment_checked', ARRAY[api.owed_side(kind)::text, number]);
    END IF;
END
$$;

-- Saves a 收款单 (kind 10) or 付款单 (11) as the logged-in operator with the kind's right J01 or
-- K01: a new one where `p_id` is 0, else the stored unchecked one. `p_head` is {date, number,
-- partner, amount, account, note}, `p_rows` [{bill, amount}] what it sets against which bill (0:
-- the party's opening balance). `p_key` is the save's key (tblWriteKey), one this session kept,
-- which is given the payment where nothing has it yet ('': none). Refused as the program refuses
-- it; answers its id and number.
CREATE FUNCTION api.save_payment(p_kind integer, p_id bigint, p_head jsonb, p_rows jsonb, p_key text)
    RETURNS TABLE (id bigint, billno text)
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    side integer := api.owed_side(p_kind);
    who integer;
    stored_number text;
    stored_day text;
    stored_party bigint;
    unfit text;
    day text;
    party bigint;
    amount double precision;
    account bigint;
    typed text;
    given record;
    total double precision := 0;
BEGIN
    IF side IS NULL THEN
        PERFORM api.owed_reason('not_payment', ARRAY[p_kind::text]);
    END IF;
    who := api.operator_with(CASE side WHEN 1 THEN 'J01' ELSE 'K01' END);
    PERFORM api.take_turn(false);
    PERFORM api.check_own_write_key(p_key) WHERE p_key <> '';
    IF jsonb_typeof(p_head) IS DISTINCT FROM 'object' OR jsonb_typeof(p_rows) IS DISTINCT FROM 'array'
       OR EXISTS (SELECT 1 FROM jsonb_array_elements(p_rows) AS r WHERE jsonb_typeof(r.value) <> 'object') THEN
        PERFORM api.owed_reason('incomplete');
    END IF;
    unfit := coalesce(api.unfit_figure(p_head, '{"partner": 1e15, "amount": 1e15, "account": 1e15}'),
                      (SELECT min(api.unfit_figure(r.value, '{"bill": 1e15, "amount": 1e15}')) FROM jsonb_array_elements(p_rows) AS r));
    IF unfit IS NOT NULL THEN
        PERFORM api.figure_refusal(api.owed_payment_name(side) || '的' || api.owed_figure_name(side, unfit));
    END IF;
    IF p_id <> 0 THEN
        SELECT s.number, s.day INTO stored_number, stored_day FROM api.owed_stored(p_id, p_kind, true) AS s;
        stored_party := (SELECT p.fpartnerid FROM tblpayment AS p WHERE p.finterid = p_id);
        PERFORM api.owed_closed(stored_day, false);
    END IF;
    day := p_head ->> 'date';
    IF day IS NULL OR day = '' THEN
        PERFORM api.owed_reason('no_date', ARRAY[side::text]);
    END IF;
    PERFORM api.bill_date(day);
    party := (p_head ->> 'partner')::numeric::bigint;
    amount := (p_head ->> 'amount')::double precision;
    account := (p_head ->> 'account')::numeric::bigint;
    IF party IS NULL OR party = 0 OR NOT api.owed_party_exists(side, party) THEN
        PERFORM api.owed_reason('no_party', ARRAY[side::text]);
    END IF;
    IF NOT api.owed_amount(amount) THEN
        PERFORM api.owed_reason('bad_amount', ARRAY[side::text]);
    END IF;
    IF account IS NULL OR NOT EXISTS (SELECT 1 FROM tblpayaccount WHERE fitemid = account) THEN
        PERFORM api.owed_reason('no_account', ARRAY[side::text]);
    END IF;
    PERFORM api.owed_closed(day, false);
    FOR given IN SELECT (r.value ->> 'bill')::numeric::bigint AS bill, (r.value ->> 'amount')::double precision AS amount, r.place
                 FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS r(value, place) ORDER BY r.place LOOP
        IF given.bill IS NULL THEN
            PERFORM api.owed_reason('row_without_bill', ARRAY[given.place::text]);
        END IF;
        IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS o(value, place)
                   WHERE o.place < given.place AND (o.value ->> 'bill')::numeric::bigint = given.bill) THEN
            PERFORM api.owed_reason('row_twice', ARRAY[given.place::text]);
        END IF;
        PERFORM api.owed_check_row(side, party, p_id, given.place::integer, given.bill, given.amount);
        total := total + given.amount;
    END LOOP;
    IF public.round(total, 2) > public.round(amount, 2) THEN
        PERFORM api.owed_reason('rows_over', ARRAY[side::text, api.owed_money(total), api.owed_money(amount)]);
    END IF;
    typed := btrim(coalesce(p_head ->> 'number', ''));
    IF api.parameter(7) <> 1 OR typed = '' OR typed = stored_number THEN
        billno := coalesce(stored_number, api.owed_take_number(p_kind, api.bill_date(day)));
    ELSIF api.owed_number_carried(p_kind, typed, p_id) THEN
        PERFORM api.owed_reason('number_taken', ARRAY[side::text, typed]);
    ELSE
        billno := typed;
    END IF;
    IF p_id = 0 THEN
        id := (SELECT coalesce(max(p.finterid), 0) + 1 FROM tblpayment AS p);
        INSERT INTO tblpayment (finterid, ftrantype, fbillno, fdate, fyear, fperiod, fpartnerid, famount, faccountid, fnote, fstatus,
                                fchecker, foperator)
        VALUES (id, p_kind, billno, day, api.parameter(4), api.parameter(5), party, public.round(amount, 2), account,
                coalesce(p_head ->> 'note', ''), 0, 0, who);
    ELSE
        id := p_id;
        UPDATE tblpayment AS p SET fbillno = billno, fdate = day, fpartnerid = party, famount = public.round(amount, 2),
                                   faccountid = account, fnote = coalesce(p_head ->> 'note', ''), foperator = who
        WHERE p.finterid = p_id;
        DELETE FROM tblpaymententry AS e WHERE e.finterid = p_id;
    END IF;
    INSERT INTO tblpaymententry (finterid, fentryid, fbillid, famount)
    SELECT id, r.place, (r.value ->> 'bill')::numeric::bigint, public.round((r.value ->> 'amount')::double precision, 2)
    FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS r(value, place) ORDER BY r.place;
    PERFORM api.owed_overdrawn_refusal(side, party);
    PERFORM api.owed_overdrawn_refusal(side, stored_party) WHERE stored_party <> party;
    -- A save whose commit's answer is lost is found again by its key.
    INSERT INTO tblwritekey AS k (fkey, fbill) SELECT p_key, id WHERE p_key <> ''
    ON CONFLICT (fkey) DO UPDATE SET fbill = excluded.fbill WHERE k.fbill IS NULL;
    RETURN NEXT;
END
$$;

-- Deletes the unchecked payment `p_id` as the logged-in operator with its kind's right J01 or K01.
CREATE FUNCTION api.remove_payment(p_id bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    stored record;
    party bigint;
BEGIN
    PERFORM api.take_turn(false);
    SELECT * INTO stored FROM api.owed_stored(p_id, NULL, false);
    PERFORM api.operator_with(CASE api.owed_side(stored.kind) WHEN 1 THEN 'J01' ELSE 'K01' END);
    SELECT * INTO stored FROM api.owed_stored(p_id, NULL, true);
    PERFORM api.owed_closed(stored.day, true);
    party := (SELECT p.fpartnerid FROM tblpayment AS p WHERE p.finterid = p_id);
    DELETE FROM tblpaymententry WHERE finterid = p_id;
    DELETE FROM tblpayment WHERE finterid = p_id;
    PERFORM api.owed_overdrawn_refusal(api.owed_side(stored.kind), party);
END
$$;

-- Checks (`p_check`) or unchecks the payment `p_id` as the logged-in operator with its kind's
-- right J02 or K02, who becomes its checker; nothing of a closed period is unchecked.
CREATE FUNCTION api.check_payment(p_id bigint, p_check boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    stored record;
    who integer;
    party bigint;
    shortfall double precision;
BEGIN
    PERFORM api.take_turn(false);
    SELECT * INTO stored FROM api.owed_stored(p_id, NULL, false);
    who := api.operator_with(CASE api.owed_side(stored.kind) WHEN 1 THEN 'J02' ELSE 'K02' END);
    IF (stored.status <> 0) = p_check THEN
        PERFORM api.owed_reason(CASE WHEN p_check THEN 'checked_already' ELSE 'not_checked' END,
                                ARRAY[api.owed_side(stored.kind)::text, stored.number]);
    END IF;
    IF NOT p_check THEN
        PERFORM api.owed_closed(stored.day, true);
    END IF;
    UPDATE tblpayment SET fstatus = CASE WHEN p_check THEN 1 ELSE 0 END, fchecker = CASE WHEN p_check THEN who ELSE 0 END
    WHERE finterid = p_id;
    -- Unchecked, its money is no longer on account: other payments may not be taking it.
    IF NOT p_check THEN
        party := (SELECT p.fpartnerid FROM tblpayment AS p WHERE p.finterid = p_id);
        shortfall := api.owed_shortfall(api.owed_side(stored.kind), party);
        IF shortfall > 0 THEN
            PERFORM api.owed_reason('uncheck_used', ARRAY[api.owed_side(stored.kind)::text, stored.number,
                                                          api.owed_party_code(api.owed_side(stored.kind), party), api.owed_money(shortfall)]);
        END IF;
    END IF;
END
$$;

-- Replaces the opening balances of side `p_side` (1 customers, 2 suppliers) of the parties
-- `p_rows` names ([{partner, amount, note}]; a zero amount and no note removes one) as the
-- logged-in operator with the right W03; refused where payments set more against an opening.
CREATE FUNCTION api.save_owed_openings(p_side integer, p_rows jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    given record;
    settled double precision;
BEGIN
    PERFORM api.operator_with('W03');
    PERFORM api.take_turn(false);
    IF p_side NOT IN (1, 2) OR jsonb_typeof(p_rows) IS DISTINCT FROM 'array'
       OR EXISTS (SELECT 1 FROM jsonb_array_elements(p_rows) AS r WHERE jsonb_typeof(r.value) <> 'object') THEN
        PERFORM api.owed_reason('openings_incomplete');
    END IF;
    IF (SELECT min(api.unfit_figure(r.value, '{"partner": 1e15, "amount": 1e15}')) FROM jsonb_array_elements(p_rows) AS r) IS NOT NULL THEN
        PERFORM api.figure_refusal('期初余额');
    END IF;
    FOR given IN SELECT (r.value ->> 'partner')::numeric::bigint AS party, (r.value ->> 'amount')::double precision AS amount,
                        coalesce(r.value ->> 'note', '') AS note
                 FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS r(value, place) ORDER BY r.place LOOP
        IF given.amount IS NULL OR NOT abs(given.amount) < 1e15 THEN
            PERFORM api.figure_refusal('期初余额');
        END IF;
        IF given.party IS NULL OR NOT api.owed_party_exists(p_side, given.party) THEN
            PERFORM api.owed_reason('party_gone', ARRAY[p_side::text, coalesce(given.party::text, '')]);
        END IF;
        settled := api.owed_settled(p_side, given.party, 0, 0);
        IF (settled > 0 AND settled > public.round(given.amount, 2)) OR (settled < 0 AND settled < public.round(given.amount, 2)) THEN
            PERFORM api.owed_reason('opening_settled', ARRAY[p_side::text, api.owed_party_code(p_side, given.party),
                                                             api.owed_money(settled), api.owed_money(given.amount)]);
        END IF;
        DELETE FROM tblowedbal WHERE fitemclassid = p_side AND fpartnerid = given.party AND ftypeid = 0;
        IF public.round(given.amount, 2) <> 0 OR btrim(given.note) <> '' THEN
            INSERT INTO tblowedbal (fitemclassid, fpartnerid, ftypeid, famount, fnote)
            VALUES (p_side, given.party, 0, public.round(given.amount, 2), given.note);
        END IF;
    END LOOP;
END
$$;

-- Replaces the credit limits of the customers `p_rows` names ([{customer, limit}]; 0 removes
-- one) as the logged-in operator with the right Y20.
CREATE FUNCTION api.save_credit_limits(p_rows jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    given record;
BEGIN
    PERFORM api.operator_with('Y20');
    PERFORM api.take_turn(false);
    IF jsonb_typeof(p_rows) IS DISTINCT FROM 'array'
       OR EXISTS (SELECT 1 FROM jsonb_array_elements(p_rows) AS r WHERE jsonb_typeof(r.value) <> 'object')
       OR (SELECT min(api.unfit_figure(r.value, '{"customer": 1e15, "limit": 1e15}')) FROM jsonb_array_elements(p_rows) AS r) IS NOT NULL THEN
        PERFORM api.figure_refusal('信用额度');
    END IF;
    FOR given IN SELECT (r.value ->> 'customer')::numeric::bigint AS customer, (r.value ->> 'limit')::double precision AS amount
                 FROM jsonb_array_elements(p_rows) WITH ORDINALITY AS r(value, place) ORDER BY r.place LOOP
        IF given.amount IS NULL OR NOT (given.amount >= 0 AND given.amount < 1e15) THEN
            PERFORM api.owed_reason('bad_limit');
        END IF;
        IF given.customer IS NULL OR NOT api.owed_party_exists(1, given.customer) THEN
            PERFORM api.owed_reason('party_gone', ARRAY['1', coalesce(given.customer::text, '')]);
        END IF;
        DELETE FROM tblcreditlimit WHERE fcustomerid = given.customer;
        IF public.round(given.amount, 2) > 0 THEN
            INSERT INTO tblcreditlimit (fcustomerid, flimit) VALUES (given.customer, public.round(given.amount, 2));
        END IF;
    END LOOP;
END
$$;

-- Each party's balance at the end of day `p_last`, of side `p_side`: the opening balance, the
-- checked bills not cancelled and the checked payments dated up to it.
CREATE FUNCTION api.owed_balances(p_last text)
    RETURNS TABLE (side integer, party bigint, amount double precision)
    LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT m.side, m.party, public.round(public.total(m.amount), 2)
    FROM (SELECT b.fitemclassid AS side, b.fpartnerid::bigint AS party, b.famount AS amount FROM tblowedbal AS b WHERE b.ftypeid = 0
          UNION ALL
          SELECT CASE h.ftrantype WHEN 4 THEN 1 ELSE 2 END, CASE h.ftrantype WHEN 4 THEN h.fcustomerid ELSE h.fsupplyid END,
                 public.round((SELECT public.total(CASE h.ftrantype WHEN 4 THEN e.famounttax ELSE e.famount END)
                               FROM icstockbillentry AS e WHERE e.finterid = h.finterid), 2)
          FROM icstockbill AS h WHERE h.ftrantype IN (1, 4) AND h.fstatus <> 0 AND h.fcancellation = 0 AND h.fdate <= p_last
          UNION ALL
          SELECT CASE p.ftrantype WHEN 10 THEN 1 ELSE 2 END, p.fpartnerid, -p.famount
          FROM tblpayment AS p WHERE p.fstatus <> 0 AND p.fdate <= p_last) AS m
    GROUP BY m.side, m.party;
END
$$;

-- The month close's carry of period `p_year`/`p_month` (api.close_period): refused while a
-- payment dated in it or before is unchecked; writes each party's balance as the month's closing
-- row and the next month's opening row. Nothing in a set without the tables, nor while the set
-- does not keep all its kinds.
CREATE FUNCTION api.carry_owed(p_year integer, p_month integer) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    last_day text := to_char(make_date(p_year, p_month, 1) + interval '1 month' - interval '1 day', 'YYYY-MM-DD');
    next_day date := make_date(p_year, p_month, 1) + interval '1 month';
    unchecked record;
BEGIN
    IF to_regclass('public.tblowedbal') IS NULL OR api.parameter(47) = 0 THEN
        RETURN;
    END IF;
    SELECT p.fbillno, p.ftrantype, count(*) OVER () AS n INTO unchecked FROM tblpayment AS p
    WHERE p.fstatus = 0 AND p.fdate <= last_day ORDER BY p.fdate, p.finterid LIMIT 1;
    IF FOUND THEN
        PERFORM api.owed_reason('close_unchecked', ARRAY[api.owed_side(unchecked.ftrantype)::text, unchecked.fbillno, unchecked.n::text]);
    END IF;
    INSERT INTO tblowedbal (fitemclassid, fpartnerid, ftypeid, fyear, fperiod, famount)
    SELECT b.side, b.party, t.kind, CASE t.kind WHEN 2 THEN p_year ELSE extract(year FROM next_day)::integer END,
           CASE t.kind WHEN 2 THEN p_month ELSE extract(month FROM next_day)::integer END, b.amount
    FROM api.owed_balances(last_day) AS b CROSS JOIN (VALUES (2), (1)) AS t(kind)
    WHERE b.amount <> 0
    ORDER BY t.kind DESC, b.side, b.party;
END
$$;

-- The reopen's (api.reopen_period): removes the opening rows of `p_year`/`p_month` and the
-- closing rows of the month before.
CREATE FUNCTION api.uncarry_owed(p_year integer, p_month integer) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    previous date := make_date(p_year, p_month, 1) - interval '1 month';
BEGIN
    IF to_regclass('public.tblowedbal') IS NULL THEN
        RETURN;
    END IF;
    DELETE FROM tblowedbal
    WHERE (ftypeid = 1 AND fyear = p_year AND fperiod = p_month)
       OR (ftypeid = 2 AND fyear = extract(year FROM previous) AND fperiod = extract(month FROM previous));
END
$$;

-- Refuses to uncheck the bills `p_ids` where a payment sets against one of them
-- (api.check_bills), naming the bill and the payment, as the program does.
CREATE FUNCTION api.owed_uncheck_refusal(p_ids bigint[]) RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    settled record;
BEGIN
    IF to_regclass('public.tblpaymententry') IS NULL THEN
        RETURN;
    END IF;
    SELECT b.fbillno AS bill, p.fbillno AS payment, p.ftrantype INTO settled
    FROM tblpaymententry AS e JOIN tblpayment AS p ON p.finterid = e.finterid JOIN icstockbill AS b ON b.finterid = e.fbillid
    WHERE e.fbillid = ANY (p_ids) ORDER BY b.finterid, p.finterid LIMIT 1;
    IF FOUND THEN
        PERFORM api.owed_reason('bill_settled', ARRAY[api.owed_side(settled.ftrantype)::text, settled.bill, settled.payment]);
    END IF;
END
$$;

-- What customer `p_customer` owes as its credit limit counts it, the sale `p_except` being
-- changed aside: the text the program reads on a file (OwedRules), which puts it here.
CREATE FUNCTION api.owed_credit_owed(p_customer bigint, p_except bigint) RETURNS double precision
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    RETURN (
/*owed-credit-owed*/);
END
$$;

-- Refuses a 销售出库单 (`p_kind` 4) to customer `p_customer` whose lines `p_lines` (keyed as
-- api.bill_lines keys them) take what the customer owes past the credit limit, where the set's
-- row 60 says to refuse; `p_except` the bill being changed, which counts only as its lines say.
-- The check holds the customer's limit to the commit, so that two sales to one customer are
-- checked one after the other: new sales share the writers' turn, and would otherwise each
-- pass a limit only one of them fits. It reads after the wait, each statement anew.
CREATE FUNCTION api.owed_credit_refusal(p_kind integer, p_customer text, p_lines jsonb, p_except bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    customer bigint;
    credit double precision;
    sale double precision;
    owed double precision;
    after double precision;
BEGIN
    IF p_kind IS DISTINCT FROM 4 OR to_regclass('public.tblcreditlimit') IS NULL OR api.parameter(60) <> 1
       OR NOT coalesce(p_customer ~ '^\s*[0-9]{1,15}(\.0*)?\s*$', false) THEN
        RETURN;
    END IF;
    customer := p_customer::numeric::bigint;
    SELECT l.flimit INTO credit FROM tblcreditlimit AS l WHERE l.fcustomerid = customer FOR UPDATE;
    IF coalesce(credit, 0) <= 0 THEN
        RETURN;
    END IF;
    sale := public.round((SELECT public.total(l.famounttax) FROM jsonb_to_recordset(p_lines) AS l(famounttax double precision)), 2);
    owed := api.owed_credit_owed(customer, coalesce(p_except, 0));
    after := public.round(owed + sale, 2);
    IF after > credit THEN
        PERFORM api.owed_reason('past_limit', ARRAY[(SELECT o.fname FROM tblorganization AS o WHERE o.fitemid = customer),
                                                    api.owed_money(credit), api.owed_money(owed), api.owed_money(sale), api.owed_money(after),
                                                    api.owed_money(after - credit)]);
    END IF;
END
$$;
