-- The demonstration set's first log-in moves its bills into the month of the day it is made on,
-- as the program does in a file (DemoRefresh); any logged-in operator's log-in may be the first.

-- Where the set is a demonstration (parameter row 100 is 1): moves every bill to the month of
-- `p_today`, keeping its day, or that month's last day where the month is shorter, or the day of
-- `p_today` where the bill's date is none; dates every bill after `p_today` as `p_today`; and
-- clears the row. Does nothing in any other set.
CREATE FUNCTION api.refresh_demonstration(p_today date) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    y integer := extract(year FROM p_today)::integer;
    m integer := extract(month FROM p_today)::integer;
    last_day integer := extract(day FROM date_trunc('month', p_today) + interval '1 month - 1 day')::integer;
    today text := to_char(p_today, 'YYYY-MM-DD');
BEGIN
    PERFORM api.take_turn(false);
    PERFORM api.operator();
    IF api.parameter(100) <> 1 THEN
        RETURN;
    END IF;
    UPDATE icstockbill AS b
    SET fdate = to_char(make_date(y, m, CASE WHEN d.valid THEN least(d.day, last_day) ELSE extract(day FROM p_today)::integer END),
                        'YYYY-MM-DD'),
        fyear = y, fperiod = m
    FROM (SELECT x.finterid, x.day,
                 x.year > 0 AND x.month BETWEEN 1 AND 12 AND x.day >= 1
                 AND x.day <= extract(day FROM make_date(x.year, x.month, 1) + interval '1 month - 1 day') AS valid
          FROM (SELECT i.finterid,
                       CASE WHEN ok THEN substr(i.fdate, 1, 4)::integer ELSE 0 END AS year,
                       CASE WHEN ok THEN substr(i.fdate, 6, 2)::integer ELSE 0 END AS month,
                       CASE WHEN ok THEN substr(i.fdate, 9, 2)::integer ELSE 0 END AS day
                FROM icstockbill AS i, LATERAL (SELECT coalesce(i.fdate ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}', false) AS ok) AS f
                WHERE i.ftrantype <> 0) AS x) AS d
    WHERE b.finterid = d.finterid;
    UPDATE icstockbill SET fdate = today WHERE fdate > today;
    DELETE FROM tblsysteminfo WHERE ftypeid = 100;
END
$$;
