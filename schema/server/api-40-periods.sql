-- 期末结账 and 期末反结账, as the program does them in a file (PeriodClose, FifoLayers): the
-- operator needs the right W04 to close the current period and W05 to reopen the one before.
-- The balances are worked out here from the bills; only the first-in-first-out layers, which
-- take a walk of each item's history, come from the program, and are kept only where they add
-- up to the balance worked out here.

-- A period as the program names it: "<year>年第<month>期".
CREATE FUNCTION api.period_text(p_year integer, p_month integer) RETURNS text
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT format('%s年第%s期', p_year, p_month)
$$;

-- Whether period `p_year`/`p_month` has balance rows of kind `p_kind` (1 opening, 2 closing).
CREATE FUNCTION api.period_has_rows(p_year integer, p_month integer, p_kind integer) RETURNS boolean
    LANGUAGE sql STABLE
AS $$
    SELECT EXISTS (SELECT 1 FROM tblstockbal WHERE fyear = p_year AND fperiod = p_month AND ftypeid = p_kind)
$$;

-- Refuses unless the set's stored current period is `p_year`/`p_month`, the one the operator
-- logged in to, and its initialisation is finished; `p_work` names the work refused. Locks the
-- stored period, so that closes and reopens take turns.
CREATE FUNCTION api.period_check(p_year integer, p_month integer, p_work text) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    stored_year text;
    stored_month text;
BEGIN
    PERFORM 1 FROM tblsysteminfo WHERE ftypeid IN (4, 5) ORDER BY ftypeid FOR UPDATE;
    IF api.parameter(14) = 0 THEN
        RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = format('服务器拒绝了这项操作：系统尚未结束初始化！不能%s', p_work);
    END IF;
    SELECT trim(fvalue) INTO stored_year FROM tblsysteminfo WHERE ftypeid = 4;
    SELECT trim(fvalue) INTO stored_month FROM tblsysteminfo WHERE ftypeid = 5;
    IF stored_year IS DISTINCT FROM p_year::text OR stored_month IS DISTINCT FROM p_month::text THEN
        RAISE EXCEPTION USING ERRCODE = '55000',
            MESSAGE = format(E'服务器拒绝了这项操作：账套参数中的当前期间缺失或与登录时的期间（%s）不一致，不能%s！\n请重新登录后再试。',
                             api.period_text(p_year, p_month), p_work);
    END IF;
END
$$;

-- Closes the current period `p_year`/`p_month` as the logged-in operator with the right W04:
-- refused while a bill of the period (for the first close, or the first after a carry-forward,
-- also one dated before it) is neither checked nor cancelled, where it is closed already, and
-- while a first-in-first-out run left lines of it or before it unpriced (tblfiforestart).
-- Writes, per warehouse, item and unit, the period's closing balance (its opening plus its
-- movements) as its closing rows and as the next period's opening rows, keeps the layers
-- `p_layers` (an array of {item, layer, qty, amount}) as the layers that open the next period,
-- and makes the next period the current one.
CREATE FUNCTION api.close_period(p_year integer, p_month integer, p_layers jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    default_stock integer := api.parameter(47);
    next_year integer := CASE WHEN p_month = 12 THEN p_year + 1 ELSE p_year END;
    next_month integer := CASE WHEN p_month = 12 THEN 1 ELSE p_month + 1 END;
    first_day text := to_char(make_date(p_year, p_month, 1), 'YYYY-MM-DD');
    next_day text := to_char(make_date(next_year, next_month, 1), 'YYYY-MM-DD');
    from_opening boolean;
    unpriced record;
BEGIN
    PERFORM api.take_turn(false);
    PERFORM api.operator_with('W04');
    -- The first-in-first-out layers the close keeps are worked out from what the goods cost.
    IF NOT api.sees_cost() THEN
        RAISE EXCEPTION USING ERRCODE = '42501',
            MESSAGE = format('服务器拒绝了这项操作：操作员“%s”没有查看成本的权限（E04），不能结账：结账要按货品的成本留下先进先出的存货层次。'
                             '请管理员在“权限设置”中授予后再做。', (SELECT fusername FROM tbluser WHERE fuserid = api.operator()));
    END IF;
    PERFORM api.period_check(p_year, p_month, '结账');
    -- The first close after the start (or after a carry-forward) opens from the counted balance
    -- rows and every line dated before the period; a later one from the opening rows the close
    -- before it wrote.
    from_opening := api.period_has_rows(CASE WHEN p_month = 1 THEN p_year - 1 ELSE p_year END,
                                        CASE WHEN p_month = 1 THEN 12 ELSE p_month - 1 END, 2);
    IF EXISTS (SELECT 1 FROM icstockbill AS a WHERE a.ftrantype <> 0 AND a.fstatus = 0 AND a.fcancellation = 0
               AND (a.fdate >= first_day OR NOT from_opening) AND a.fdate < next_day) THEN
        RAISE EXCEPTION USING ERRCODE = '55000',
            MESSAGE = E'服务器拒绝了这项操作：当前期间存在未审核的单据!不能结账\n请通过系统设置->本期未审核的单据来了解详细信息!';
    END IF;
    IF api.period_has_rows(p_year, p_month, 2) OR api.period_has_rows(next_year, next_month, 1) THEN
        RAISE EXCEPTION USING ERRCODE = '55000',
            MESSAGE = format('服务器拒绝了这项操作：%s已经结账，不能重复结账!', api.period_text(p_year, p_month));
    END IF;
    SELECT count(*) AS items, min(r.fbegindate) AS earliest,
           string_agg(format('%s %s（%s起）', r.fnumber, r.fname, r.fbegindate), E'\n' ORDER BY r.place)
               FILTER (WHERE r.place <= 10) AS listed
    INTO unpriced
    FROM (SELECT f.fbegindate, coalesce(i.fnumber, '') AS fnumber, coalesce(i.fname, '') AS fname,
                 row_number() OVER (ORDER BY f.fbegindate, i.fnumber, f.fitemid) AS place
          FROM tblfiforestart AS f LEFT JOIN icitem AS i ON i.fitemid = f.fitemid WHERE f.fbegindate < next_day) AS r;
    IF unpriced.items > 0 THEN
        RAISE EXCEPTION USING ERRCODE = '55000',
            MESSAGE = format(E'服务器拒绝了这项操作：以下货品有先进先出核算未能算出的出库成本，%s不能结账！\n%s%s\n'
                             '请从%s起核算出库成本（库存小于零时，截止日期要延至补足库存的入库之后），核算成功后再结账。',
                             api.period_text(p_year, p_month), unpriced.listed,
                             CASE WHEN unpriced.items > 10 THEN format(E'\n等共%s种货品', unpriced.items) ELSE '' END,
                             unpriced.earliest);
    END IF;

    -- A set that keeps all its kinds counts what names no warehouse in its default one, and
    -- values each warehouse's row as 收发存汇总表 and 即时库存 do (kept, below). A set that keeps
    -- only the modules' kinds gives each row its opening units at the item's unit cost at the
    -- period's start plus the amounts of the lines that moved its stock in the period, to the
    -- cent, and the row holding the most units takes what rounding leaves. The taxed amounts
    -- are summed to the places the stock keeps, as the program sums them.
    WITH lines AS (
        SELECT h.ftrantype, h.frob, h.fstockid1, h.fstockid2, coalesce(e.fqty, 0) AS fqty, e.funitid, e.famount,
               e.famounttax, e.fitemid, CASE WHEN h.fdate < first_day THEN 1 ELSE 0 END AS o
        FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid
        WHERE h.fcancellation = 0 AND (h.fdate >= first_day OR NOT from_opening) AND h.fdate < next_day
    ), m AS (
        SELECT fstockid1 AS fstockid, fqty, funitid, famount, famounttax, fitemid, o FROM lines WHERE ftrantype IN (1, 2, 5, 6, 7)
        UNION ALL
        SELECT fstockid1, CASE WHEN frob = 1 THEN abs(fqty) ELSE -fqty END, funitid,
               CASE WHEN frob = 1 THEN abs(famount) ELSE -famount END, CASE WHEN frob = 1 THEN abs(famounttax) ELSE -famounttax END,
               fitemid, o
        FROM lines WHERE ftrantype IN (3, 4, 8, 9)
        UNION ALL
        SELECT fstockid2, -CASE WHEN frob = 1 THEN abs(fqty) ELSE -fqty END, funitid,
               -CASE WHEN frob = 1 THEN abs(famount) ELSE -famount END, -CASE WHEN frob = 1 THEN abs(famounttax) ELSE -famounttax END,
               fitemid, o
        FROM lines WHERE ftrantype = 9
        UNION ALL
        SELECT bal.fstockid, coalesce(bal.fqty, 0), bal.funitid, bal.famount, bal.famounttax, bal.fitemid, 1 FROM tblstockbal AS bal
        WHERE CASE WHEN from_opening THEN bal.fyear = p_year AND bal.fperiod = p_month AND bal.ftypeid = 1
                   ELSE (bal.fyear IS NULL AND coalesce(bal.ftypeid, 0) = 0)
                        OR (bal.ftypeid = 1 AND (coalesce(bal.fyear, -1), coalesce(bal.fperiod, -1)) NOT IN
                            (SELECT CASE WHEN closed.fperiod = 12 THEN closed.fyear + 1 ELSE closed.fyear END,
                                    CASE WHEN closed.fperiod = 12 THEN 1 ELSE closed.fperiod + 1 END
                             FROM tblstockbal AS closed
                             WHERE closed.ftypeid = 2 AND closed.fyear IS NOT NULL AND closed.fperiod IS NOT NULL)) END
    ), placed AS (
        SELECT CASE WHEN default_stock <> 0 AND coalesce(fstockid, 0) = 0 THEN default_stock ELSE fstockid END AS fstockid,
               fqty, funitid, famount, famounttax, fitemid, o
        FROM m
    ), item AS (
        SELECT fitemid, public.round(public.total(fqty), 6) AS fqty, public.round(public.total(famount), 6) AS famount,
               public.round(public.total(CASE WHEN o = 1 THEN fqty ELSE 0 END), 6) AS oqty,
               public.total(CASE WHEN o = 1 THEN famount ELSE 0 END) AS oamount
        FROM placed GROUP BY fitemid
    ), place AS (
        SELECT p.fstockid, p.fitemid, p.funitid, public.round(public.total(p.fqty), 6) AS fqty, public.round(sum(p.famounttax), 6) AS famounttax,
               public.round(CASE WHEN item.oqty <> 0
                                 THEN public.round(public.total(CASE WHEN p.o = 1 THEN p.fqty ELSE 0 END), 6) * item.oamount / item.oqty
                                 ELSE 0 END
                            + public.total(CASE WHEN p.o = 1 THEN 0 ELSE p.famount END), 2) AS share,
               item.famount AS value
        FROM placed AS p JOIN item ON item.fitemid = p.fitemid
        GROUP BY p.fstockid, p.fitemid, p.funitid, item.oqty, item.oamount, item.famount
    ), kept AS (
        -- With all kinds kept, one value per warehouse: its units at the company's unit cost, to
        -- the cent; value left with no units rests on the default warehouse, given a row of no
        -- units in the lowest unit id of the item's rows where it has none.
        SELECT place.fstockid, place.fitemid, place.funitid, place.fqty, place.famounttax, place.value, item.fqty AS itemqty,
               CASE WHEN default_stock = 0 THEN place.share
                    WHEN item.fqty <> 0 THEN public.round(place.fqty * place.value / item.fqty, 2) ELSE 0 END AS share
        FROM place JOIN item ON item.fitemid = place.fitemid
        UNION ALL
        SELECT default_stock, item.fitemid, (SELECT min(p.funitid) FROM place AS p WHERE p.fitemid = item.fitemid), 0, 0,
               item.famount, 0, 0
        FROM item
        WHERE default_stock <> 0 AND item.fqty = 0 AND item.famount <> 0
          AND NOT EXISTS (SELECT 1 FROM place AS p WHERE p.fitemid = item.fitemid AND p.fstockid = default_stock)
    ), ranked AS (
        -- Without all kinds the row holding the most units, either way, takes what rounding
        -- leaves; with them the heaviest, or with no units the default warehouse's.
        SELECT kept.*, sum(share) OVER (PARTITION BY fitemid) AS shares,
               row_number() OVER (PARTITION BY fitemid ORDER BY
                                  CASE WHEN default_stock = 0 THEN abs(fqty) ELSE 0 END DESC,
                                  (default_stock <> 0 AND itemqty = 0 AND fstockid = default_stock) DESC,
                                  CASE WHEN default_stock = 0 THEN 0 ELSE fqty END DESC, fstockid, funitid) AS heaviest
        FROM kept
    )
    INSERT INTO tblstockbal (fyear, fperiod, fqty, famount, famounttax, funitid, ftypeid, fstockid, fitemid)
    SELECT p_year, p_month, fqty, CASE WHEN heaviest = 1 THEN public.round(value - (shares - share), 6) ELSE share END,
           famounttax, funitid, 2, fstockid, fitemid
    FROM ranked;

    PERFORM api.keep_layers(p_year, p_month, next_year, next_month, p_layers);
    INSERT INTO tblstockbal (fyear, fperiod, fqty, famount, famounttax, funitid, ftypeid, fstockid, fitemid)
    SELECT next_year, next_month, fqty, famount, famounttax, funitid, 1, fstockid, fitemid FROM tblstockbal
    WHERE fyear = p_year AND fperiod = p_month AND ftypeid = 2;
    PERFORM api.carry_owed(p_year, p_month);
    UPDATE tblsysteminfo SET fvalue = next_year::text WHERE ftypeid = 4;
    UPDATE tblsysteminfo SET fvalue = next_month::text WHERE ftypeid = 5;
END
$$;

-- Keeps the layers `p_layers` that open period `p_year`/`p_month` after the close of
-- `p_closed_year`/`p_closed_month`, whose closing rows are written: refused unless each item
-- given was closed, its layers are numbered from 0 without a gap, hold no units below zero, and
-- add up to the item's closing balance, its units to the places the books keep and its value
-- to the cent. How the units are split among the layers is the program's walk. Runs with its
-- caller's rights, as the helpers above do: only api.close_period, as the owner, writes through it.
CREATE FUNCTION api.keep_layers(p_closed_year integer, p_closed_month integer, p_year integer, p_month integer, p_layers jsonb)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    IF EXISTS (
        SELECT 1
        FROM (SELECT x.item, count(*) AS layers, count(DISTINCT x.layer) AS numbers, min(x.layer) AS lowest,
                     max(x.layer) AS highest, min(x.qty) AS least, public.total(x.qty) AS qty, public.total(x.amount) AS amount,
                     count(x.qty) + count(x.amount) AS figures
              FROM jsonb_to_recordset(coalesce(p_layers, '[]')) AS x(item bigint, layer integer, qty double precision,
                                                                      amount double precision)
              GROUP BY x.item) AS given
        LEFT JOIN (SELECT b.fitemid, public.total(b.fqty) AS qty, public.total(b.famount) AS amount FROM tblstockbal AS b
                   WHERE b.fyear = p_closed_year AND b.fperiod = p_closed_month AND b.ftypeid = 2 GROUP BY b.fitemid) AS booked
            ON booked.fitemid = given.item
        WHERE booked.fitemid IS NULL OR given.numbers <> given.layers OR given.lowest <> 0 OR given.highest <> given.layers - 1
              OR given.figures <> 2 * given.layers OR given.least < 0
              OR abs(given.qty - booked.qty) > 1e-6 * (given.layers + 1) OR abs(given.amount - booked.amount) >= 0.005) THEN
        RAISE EXCEPTION USING ERRCODE = '55000',
            MESSAGE = format(E'服务器拒绝了这项操作：送来的先进先出库存层与%s的期末结存不符，不能结账！\n账套未作任何改动，请重新结账。',
                             api.period_text(p_closed_year, p_closed_month));
    END IF;
    INSERT INTO tblfifolayer (fyear, fperiod, fitemid, flayer, fqty, famount)
    SELECT p_year, p_month, x.item, x.layer, x.qty, x.amount
    FROM jsonb_to_recordset(coalesce(p_layers, '[]')) AS x(item bigint, layer integer, qty double precision, amount double precision)
    ORDER BY x.item, x.layer;
END
$$;

-- Reopens the period before the current one, `p_year`/`p_month`, as the logged-in operator with
-- the right W05: refused for the set's first period, and where the current period's opening
-- rows come from a carry-forward (the bills they sum are gone). Removes the current period's
-- opening rows and layers and the closing rows of the period before, which becomes current.
CREATE FUNCTION api.reopen_period(p_year integer, p_month integer) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    previous_year integer := CASE WHEN p_month = 1 THEN p_year - 1 ELSE p_year END;
    previous_month integer := CASE WHEN p_month = 1 THEN 12 ELSE p_month - 1 END;
BEGIN
    PERFORM api.take_turn(false);
    PERFORM api.operator_with('W05');
    PERFORM api.period_check(p_year, p_month, '反结账');
    IF (p_year, p_month) = (api.parameter(1), api.parameter(2)) THEN
        RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = '服务器拒绝了这项操作：当前期间是账套启用期间,不能反结账!';
    END IF;
    IF api.period_has_rows(p_year, p_month, 1) AND NOT api.period_has_rows(previous_year, previous_month, 2) THEN
        RAISE EXCEPTION USING ERRCODE = '55000',
            MESSAGE = format('服务器拒绝了这项操作：%s的期初数据来自账套结转，不能反结账!', api.period_text(p_year, p_month));
    END IF;
    DELETE FROM tblstockbal WHERE fyear = p_year AND fperiod = p_month AND ftypeid = 1;
    DELETE FROM tblstockbal WHERE fyear = previous_year AND fperiod = previous_month AND ftypeid = 2;
    DELETE FROM tblfifolayer WHERE fyear = p_year AND fperiod = p_month;
    PERFORM api.uncarry_owed(p_year, p_month);
    UPDATE tblsysteminfo SET fvalue = previous_year::text WHERE ftypeid = 4;
    UPDATE tblsysteminfo SET fvalue = previous_month::text WHERE ftypeid = 5;
END
$$;
