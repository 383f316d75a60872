-- What goods cost, kept from the clerks who may not see it. Where the set keeps all its bill
-- kinds (parameter row 47), only an administrator and an operator with 销售出库单查看成本 (E04)
-- see it, as in the program; elsewhere everyone does. A schema of the clerks' own, named as
-- their role, holds for every table and view that shows cost a view of the same name that shows
-- it only to those; the clerks read through them.

-- Whether the operator this session logged in as sees what goods cost; false for a session that
-- has not logged in, where the set keeps all its kinds. Every query through the masked views asks
-- it once, which leaves their plans free to share work out among the server's parallel workers.
CREATE FUNCTION api.sees_cost() RETURNS boolean
    LANGUAGE plpgsql STABLE PARALLEL RESTRICTED SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer;
BEGIN
    IF api.parameter(47) = 0 THEN
        RETURN true;
    END IF;
    who := api.logged_in_operator();
    RETURN EXISTS (SELECT 1 FROM tbluser WHERE fuserid = who AND fusertype = 1)
        OR EXISTS (SELECT 1 FROM tbluserprivillenge AS u JOIN tblsystemprivillenge AS p ON p.fitemid = u.fprivillengeid
                   WHERE u.fuserid = who AND p.fnumber = 'E04' AND p.fisdetail = 1);
END
$$;

-- The cost columns of each table, when a row shows them to everyone all the same, and what the
-- table is read with to tell so: the prices of receipts, 盘盈 and the initial data are what the
-- clerk typed; issues, counts and transfers carry the cost the costing worked out. A line is
-- told by its bill's kind through a join, which, unlike a lookup for each line, leaves a query's
-- plan free to share its work out among the server's parallel workers.
CREATE FUNCTION api.cost_columns() RETURNS TABLE (table_name name, column_name name, shown text, joined text)
    LANGUAGE sql IMMUTABLE
AS $$
    VALUES ('icstockbillentry'::name, 'fprice'::name, 'b.ftrantype IS NULL OR b.ftrantype NOT IN (3, 4, 5, 8, 9)',
            'LEFT JOIN public.icstockbill AS b ON b.finterid = t.finterid'),
           ('icstockbillentry', 'famount', 'b.ftrantype IS NULL OR b.ftrantype NOT IN (3, 4, 5, 8, 9)',
            'LEFT JOIN public.icstockbill AS b ON b.finterid = t.finterid'),
           ('tbltimestock', 'famount', 'false', ''),
           ('tblstockbal', 'fprice', 't.fyear IS NULL', ''),
           ('tblstockbal', 'famount', 't.fyear IS NULL', ''),
           ('tblstockbal', 'famounttax', 't.fyear IS NULL', ''),
           ('tblfifolayer', 'famount', 'false', ''),
           ('tblininfo', 'famount', 'false', ''),
           ('tblininfo', 'fprice', 'false', ''),
           ('tbloutinfo', 'famount', 'false', '')
$$;

-- Drops the schema `p_schema` of the clerks' views without waiting on a clerk's read of them: the
-- owner's work that drops them holds the writers' turn, which no read may hold up, and a clerk's
-- read may last as long as the clerk likes (a transaction left open at psql, its limits lifted).
-- A session of another role than the owner's that holds one of its views is ended, and the drop
-- tried again, a few times; the last try waits as long as the session's own lock limit.
CREATE FUNCTION api.drop_clerks_views(p_schema name) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SET search_path = public, pg_temp
AS $$
DECLARE
    patience text := current_setting('lock_timeout');
    holder integer;
BEGIN
    FOR attempt IN 1 .. 5 LOOP
        BEGIN
            PERFORM set_config('lock_timeout', '1ms', true);
            EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', p_schema);
            PERFORM set_config('lock_timeout', patience, true);
            RETURN;
        EXCEPTION WHEN lock_not_available THEN
            -- The sessions as they are now, not as this transaction first looked at them.
            PERFORM pg_stat_clear_snapshot();
            FOR holder IN SELECT DISTINCT l.pid FROM pg_locks AS l
                          JOIN pg_class AS c ON c.oid = l.relation JOIN pg_namespace AS n ON n.oid = c.relnamespace
                          JOIN pg_database AS d ON d.oid = l.database AND d.datname = current_database()
                          JOIN pg_stat_activity AS a ON a.pid = l.pid JOIN pg_roles AS r ON r.oid = a.usesysid
                          WHERE n.nspname = p_schema AND l.granted AND l.pid <> pg_backend_pid() AND NOT r.rolsuper
                            AND NOT pg_has_role(r.oid, d.datdba, 'USAGE')
            LOOP
                -- A session the owner may not end is left to the last try's wait.
                BEGIN
                    PERFORM pg_terminate_backend(holder, 1000);
                EXCEPTION WHEN insufficient_privilege THEN
                    NULL;
                END;
            END LOOP;
        END;
    END LOOP;
    EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', p_schema);
END
$$;

-- Drops the clerks' views that keep what goods cost (api.keep_cost_from_clerks): before the
-- tables and views they stand on change, and before they are made anew. A set copied or restored
-- under another name has them under its old name.
CREATE FUNCTION api.drop_cost_mask() RETURNS void
    LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp
AS $$
DECLARE
    mask name;
BEGIN
    FOR mask IN SELECT nspname FROM pg_namespace
                WHERE obj_description(oid, 'pg_namespace') LIKE 'masks: %' AND pg_has_role(nspowner, 'USAGE')
    LOOP
        PERFORM api.drop_clerks_views(mask);
    END LOOP;
END
$$;

-- Makes the clerks' view of the set anew from its tables and views as they stand: a schema named
-- as the clerks' role, first in their sessions' search path, holding a
-- view of each table above with its cost columns 0 where the session may not see them, and of
-- every view of the set's schema built on them, by the same definition over the masked views.
-- Its comment names the tables masked, so that a log-in finds one gained since. The clerks' role
-- reads them all. Run by the owner, with the functions, at a log-in that finds the views behind
-- the tables, and after the bill kinds' views change.
CREATE FUNCTION api.keep_cost_from_clerks() RETURNS void
    LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp
AS $$
DECLARE
    tbl record;
    made integer;
    definition text;
    clerks name := current_database() || '_clerk';
BEGIN
    PERFORM api.drop_cost_mask();
    PERFORM api.drop_clerks_views(clerks);
    EXECUTE format('CREATE SCHEMA %I', clerks);
    EXECUTE format('COMMENT ON SCHEMA %I IS %L', clerks,
                   'masks: ' || (SELECT string_agg(DISTINCT table_name, ' ') FROM api.cost_columns()));
    FOR tbl IN SELECT c.oid, c.relname,
                      string_agg(CASE WHEN m.column_name IS NULL THEN 't.' || quote_ident(a.attname)
                                      ELSE format('CASE WHEN (SELECT api.sees_cost()) OR %s THEN t.%I ELSE 0 END AS %I',
                                                  m.shown, a.attname, a.attname) END, ', ' ORDER BY a.attnum) AS columns,
                      coalesce(max(m.joined), '') AS joined
               FROM pg_class AS c JOIN pg_attribute AS a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
               LEFT JOIN api.cost_columns() AS m ON m.table_name = c.relname AND m.column_name = a.attname
               WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'
                 AND c.relname IN (SELECT table_name FROM api.cost_columns())
               GROUP BY c.oid, c.relname
    LOOP
        EXECUTE format('CREATE VIEW %I.%I AS SELECT %s FROM public.%I AS t %s', clerks, tbl.relname, tbl.columns, tbl.relname,
                       tbl.joined);
    END LOOP;
    -- The views that show what a masked table holds, each once every view of those it reads is
    -- masked, read over the masked ones by its definition.
    LOOP
        made := 0;
        FOR tbl IN WITH RECURSIVE reads(viewid, readid) AS (
                       SELECT DISTINCT r.ev_class, d.refobjid FROM pg_rewrite AS r
                       JOIN pg_depend AS d ON d.classid = 'pg_rewrite'::regclass AND d.objid = r.oid
                                          AND d.refclassid = 'pg_class'::regclass AND d.refobjid <> r.ev_class),
                   shows(oid) AS (
                       SELECT c.oid FROM pg_class AS c WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'
                         AND c.relname IN (SELECT table_name FROM api.cost_columns())
                       UNION SELECT r.viewid FROM reads AS r JOIN shows AS s ON s.oid = r.readid)
                   SELECT c.oid, c.relname FROM pg_class AS c JOIN shows AS s ON s.oid = c.oid
                   WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'v'
                     AND to_regclass(format('%I.%I', clerks, c.relname)) IS NULL
                     AND NOT EXISTS (SELECT 1 FROM reads AS r JOIN shows AS s ON s.oid = r.readid JOIN pg_class AS o ON o.oid = r.readid
                                     WHERE r.viewid = c.oid AND to_regclass(format('%I.%I', clerks, o.relname)) IS NULL)
        LOOP
            definition := pg_get_viewdef(tbl.oid);
            PERFORM set_config('search_path', format('%I, public, pg_temp', clerks), true);
            EXECUTE format('CREATE VIEW %I.%I AS %s', clerks, tbl.relname, definition);
            PERFORM set_config('search_path', 'public, pg_temp', true);
            made := made + 1;
        END LOOP;
        EXIT WHEN made = 0;
    END LOOP;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = clerks) THEN
        PERFORM api.keep_cost_columns_from(clerks);
    END IF;
END
$$;

-- Lets the role `p_role` read the views of its own schema (api.keep_cost_from_clerks) in place of
-- the set's tables and views they stand for: of those tables only the columns that show no
-- cost, of those views nothing.
CREATE FUNCTION api.keep_cost_columns_from(p_role name) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SET search_path = public, pg_temp
AS $$
DECLARE
    masked record;
BEGIN
    IF to_regnamespace(quote_ident(p_role)) IS NULL THEN
        RETURN;
    END IF;
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', p_role, p_role);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I', p_role, p_role);
    FOR masked IN SELECT c.relname, c.relkind,
                         (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) FROM pg_attribute AS a
                          WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
                            AND a.attname NOT IN (SELECT m.column_name FROM api.cost_columns() AS m
                                                  WHERE m.table_name = c.relname)) AS shown
                  FROM pg_class AS c JOIN pg_class AS k ON k.relname = c.relname AND k.relnamespace = to_regnamespace(quote_ident(p_role))
                  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'v')
    LOOP
        EXECUTE format('REVOKE ALL ON public.%I FROM %I', masked.relname, p_role);
        IF masked.relkind = 'r' THEN
            EXECUTE format('GRANT SELECT (%s) ON public.%I TO %I', masked.shown, masked.relname, p_role);
        END IF;
    END LOOP;
END
$$;

-- A figure of a line sent as JSON (api.bill_lines checked it), 0 where it is none.
CREATE FUNCTION api.line_figure(p_value jsonb) RETURNS double precision
    LANGUAGE sql IMMUTABLE
RETURN CASE WHEN api.is_figure(p_value, 1e15) THEN coalesce((p_value #>> '{}')::double precision, 0) ELSE 0 END;

-- The lines `p_lines` of a bill of kind `p_kind` (bill `p_bill` where it is changed, else NULL),
-- as api.bill_lines gives them, with the cost a clerk who may not see it sent as none or 0 made
-- good: read through the masked views, the program showed that clerk no cost to send back. A line
-- the bill kept takes its stored price, a new one the goods' unit cost in stock (none finer than
-- 10^-9); its amount is its quantity at that price. Lines of every other kind, and anyone's who
-- sees cost, stand.
-- Nothing the server answers that clerk may depend on the cost: where the costs made good would
-- take the bill's amounts, or an item's stock worth with them, past 10^15 (a quantity far past the
-- stock), no line takes a cost, and the save goes on as the clerk sent it; the bounds then judge
-- only what the clerk sent. The costing run works the cost out again.
CREATE FUNCTION api.costed_lines(p_kind integer, p_bill bigint, p_lines jsonb) RETURNS jsonb
    LANGUAGE sql STABLE
AS $$
    WITH line AS (
        SELECT l.place, l.value, coalesce(l.value ->> 'fprice', '') ~ '^[-+]?0*[.]?0*$' AS filled, l.value ->> 'fitemid' AS item,
               c.price, public.round(c.price * api.line_figure(l.value -> 'fqty'), 2) AS amount,
               api.line_figure(l.value -> 'famount') AS given
        FROM jsonb_array_elements(p_lines) WITH ORDINALITY AS l(value, place)
        CROSS JOIN LATERAL (
            SELECT CASE WHEN abs(k.price) < 1e-9 THEN 0 ELSE k.price END AS price
            FROM (SELECT coalesce((SELECT e.fprice FROM public.icstockbillentry AS e
                                   WHERE e.finterid = p_bill AND e.fentryid::text = l.value ->> 'fentryid'),
                                  (SELECT CASE WHEN s.fqty = 0 THEN 0 ELSE s.famount / s.fqty END FROM public.tbltimestock AS s
                                   WHERE s.fitemid::text = l.value ->> 'fitemid' LIMIT 1), 0)::double precision AS price) AS k) AS c),
    -- The most an item's stock can be worth while the bill is posted: what it is worth now, what
    -- the bill's stored lines gave or took, and what its lines take at their cost.
    item AS (
        SELECT f.item, sum(abs(f.amount))
                       + coalesce((SELECT abs(s.famount) FROM public.tbltimestock AS s WHERE s.fitemid::text = f.item LIMIT 1), 0)
                       + coalesce((SELECT sum(abs(e.famount)) FROM public.icstockbillentry AS e
                                   WHERE e.finterid = p_bill AND e.fitemid::text = f.item), 0) AS worth
        FROM line AS f WHERE f.filled GROUP BY f.item),
    kept AS (
        SELECT (SELECT coalesce(sum(abs(CASE WHEN l.filled THEN l.amount ELSE l.given END)), 0) FROM line AS l) <= 1e15
               AND NOT EXISTS (SELECT 1 FROM item AS i WHERE NOT i.worth <= 1e15) AS costs)
    SELECT CASE WHEN p_kind NOT IN (3, 4, 5, 8, 9) OR api.sees_cost() THEN p_lines
                ELSE (SELECT jsonb_agg(CASE WHEN NOT l.filled THEN l.value
                                            WHEN k.costs THEN l.value || jsonb_build_object('fprice', l.price, 'famount', l.amount)
                                            ELSE l.value || jsonb_build_object('fprice', 0, 'famount', 0) END
                                       ORDER BY l.place)
                      FROM line AS l CROSS JOIN kept AS k)
           END
$$;
