-- What a write may make of the figures the set keeps, whoever writes them, in the words a file
-- set's program uses (FigureBounds): a stock, the company's or a warehouse's, and a bill's
-- totals (销售金额 too) within 10^15, where a double still holds every cent; and no figure a clerk's work
-- types (a line's, its selling price too, an initial stock row's, a customer's price, a pick
-- list's) finer than 10^-9, below every place the program keeps. Each line of a write is held to 10^15 by the functions that take
-- it; these triggers hold what the lines add up to, in every function at once.

-- One refusal for any bound passed: which trigger meets a write first differs between the
-- engines, the words do not.
CREATE FUNCTION api.figures_beyond() RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '22003',
        MESSAGE = '服务器拒绝了这项操作：这次的操作会使库存或单据合计的数量、金额超出 10^15，超出了本程序能准确记账的范围，没有保存。'
                  '请改正数量和金额，或把单据分成几张后再做。';
END
$$;

CREATE FUNCTION api.stock_beyond() RETURNS trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM api.figures_beyond();
    RETURN NULL;
END
$$;

-- A bill's lines are summed only where a line of 10^9 or more could take them past the bound in
-- fewer than a million lines, so an ordinary save pays nothing for it.
CREATE FUNCTION api.bill_total_beyond() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
    IF (SELECT coalesce(sum(abs(e.fqty)), 0) > 1e15 OR coalesce(sum(abs(e.famount)), 0) > 1e15
               OR coalesce(sum(abs(e.famounttax)), 0) > 1e15
        FROM icstockbillentry AS e WHERE e.finterid = NEW.finterid) THEN
        PERFORM api.figures_beyond();
    END IF;
    RETURN NULL;
END
$$;

-- The owner's role, which restores and carries sets over with the figures they hold, is not held
-- to the places.
CREATE FUNCTION api.finer_than_kept() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
    IF pg_has_role(session_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'USAGE') THEN
        RETURN NEW;
    END IF;
    RAISE EXCEPTION USING ERRCODE = '22003',
        MESSAGE = '服务器拒绝了这项操作：数量、单价或金额不为 0 却小于 10^-9，比本程序保存的小数位更细，这次的操作没有保存。请改正后再保存。';
END
$$;

-- A figure other than 0 finer than 10^-9 is written out in each condition below: a trigger's
-- condition runs with the writer's rights, and a role that writes the tables with the program's
-- SQL need not reach this schema's functions.
CREATE TRIGGER api_stock_added BEFORE INSERT ON public.tbltimestock
    FOR EACH ROW WHEN (NOT (abs(NEW.fqty) <= 1e15 AND abs(NEW.famount) <= 1e15)) EXECUTE FUNCTION api.stock_beyond();
CREATE TRIGGER api_stock_moved BEFORE UPDATE OF fqty, famount ON public.tbltimestock
    FOR EACH ROW WHEN (NOT (abs(NEW.fqty) <= 1e15 AND abs(NEW.famount) <= 1e15)) EXECUTE FUNCTION api.stock_beyond();
CREATE TRIGGER api_place_added BEFORE INSERT ON public.tblwarehousestock
    FOR EACH ROW WHEN (NOT (abs(NEW.fqty) <= 1e15)) EXECUTE FUNCTION api.stock_beyond();
CREATE TRIGGER api_place_moved BEFORE UPDATE OF fqty ON public.tblwarehousestock
    FOR EACH ROW WHEN (NOT (abs(NEW.fqty) <= 1e15)) EXECUTE FUNCTION api.stock_beyond();
CREATE TRIGGER api_bill_lines AFTER INSERT OR UPDATE OF fqty, famount, famounttax, finterid ON public.icstockbillentry
    FOR EACH ROW WHEN (abs(NEW.fqty) >= 1e9 OR abs(NEW.famount) >= 1e9 OR abs(NEW.famounttax) >= 1e9) EXECUTE FUNCTION api.bill_total_beyond();
CREATE TRIGGER api_line_places BEFORE INSERT ON public.icstockbillentry
    FOR EACH ROW WHEN ((NEW.fqty <> 0 AND abs(NEW.fqty) < 1e-9) OR (NEW.fprice <> 0 AND abs(NEW.fprice) < 1e-9) OR (NEW.famount <> 0 AND abs(NEW.famount) < 1e-9)
                       OR (NEW.fsaleprice <> 0 AND abs(NEW.fsaleprice) < 1e-9)) EXECUTE FUNCTION api.finer_than_kept();
CREATE TRIGGER api_initial_places BEFORE INSERT ON public.tblstockbal
    FOR EACH ROW WHEN (NEW.fyear IS NULL AND ((NEW.fqty <> 0 AND abs(NEW.fqty) < 1e-9) OR (NEW.fprice <> 0 AND abs(NEW.fprice) < 1e-9) OR (NEW.famount <> 0 AND abs(NEW.famount) < 1e-9)))
    EXECUTE FUNCTION api.finer_than_kept();
CREATE TRIGGER api_price_places BEFORE INSERT ON public.tblcustomerprice
    FOR EACH ROW WHEN ((NEW.fprice <> 0 AND abs(NEW.fprice) < 1e-9)) EXECUTE FUNCTION api.finer_than_kept();
CREATE TRIGGER api_pick_places BEFORE INSERT ON public.tbliteminput
    FOR EACH ROW WHEN ((NEW.fqty <> 0 AND abs(NEW.fqty) < 1e-9)) EXECUTE FUNCTION api.finer_than_kept();
-- A superuser's session_replication_role passes them by no more than it does the verifiers'.
ALTER TABLE public.tbltimestock ENABLE ALWAYS TRIGGER api_stock_added, ENABLE ALWAYS TRIGGER api_stock_moved;
ALTER TABLE public.tblwarehousestock ENABLE ALWAYS TRIGGER api_place_added, ENABLE ALWAYS TRIGGER api_place_moved;
ALTER TABLE public.icstockbillentry ENABLE ALWAYS TRIGGER api_bill_lines, ENABLE ALWAYS TRIGGER api_line_places;
ALTER TABLE public.tblstockbal ENABLE ALWAYS TRIGGER api_initial_places;
ALTER TABLE public.tblcustomerprice ENABLE ALWAYS TRIGGER api_price_places;
ALTER TABLE public.tbliteminput ENABLE ALWAYS TRIGGER api_pick_places;
