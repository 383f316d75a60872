-- The figures the functions take from a caller: each is finite and within what its column holds,
-- else the work is refused and nothing is written. A quantity, price or amount is kept within
-- 10^15 either way, where a double still holds every cent; NaN and the infinities are no figures.

-- Refuses the figure named `p_what` of the work under way.
CREATE FUNCTION api.figure_refusal(p_what text) RETURNS void
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '22003',
        MESSAGE = format('服务器拒绝了这项操作：%s不是本程序能保存的数（不能为空、NaN、无穷大，也不能超出允许的范围）。请改正后再保存。',
                         coalesce(p_what, '数值'));
END
$$;

-- Whether the value `p_value` of a row sent as JSON is a figure of at most `p_bound` either way:
-- a JSON null (the column's NULL), a number, or a string that writes a number in decimals.
CREATE FUNCTION api.is_figure(p_value jsonb, p_bound numeric) RETURNS boolean
    LANGUAGE sql IMMUTABLE
RETURN coalesce(CASE jsonb_typeof(p_value)
                    WHEN 'null' THEN true
                    WHEN 'number' THEN abs(p_value::numeric) <= p_bound
                    WHEN 'string' THEN CASE WHEN (p_value #>> '{}') ~ '^\s*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]{1,4})?\s*$'
                                            THEN abs((p_value #>> '{}')::numeric) <= p_bound ELSE false END
                    ELSE false END,
                false);

-- The columns of table `p_table` that hold figures, each with the largest figure it takes either
-- way: a small or whole number its type's, any other 10^15.
CREATE FUNCTION api.figure_columns(p_table regclass) RETURNS jsonb
    LANGUAGE sql STABLE
RETURN (SELECT coalesce(jsonb_object_agg(a.attname, CASE a.atttypid WHEN 'int2'::regtype THEN 32767
                                                                    WHEN 'int4'::regtype THEN 2147483647 ELSE 1e15 END), '{}')
        FROM pg_attribute AS a
        WHERE a.attrelid = p_table AND a.attnum > 0 AND NOT a.attisdropped
          AND a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype, 'float4'::regtype, 'float8'::regtype,
                             'numeric'::regtype));

-- The first field of the object `p_row` (keyed by columns in lower case) that is no figure its
-- column `p_figures` (api.figure_columns) takes; NULL where all are. In PL/pgSQL, whose plan
-- the session keeps from one call to the next.
CREATE FUNCTION api.unfit_figure(p_row jsonb, p_figures jsonb) RETURNS text
    LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RETURN (SELECT f.key FROM jsonb_each(p_row) AS f
            WHERE (p_figures -> f.key) IS NOT NULL AND NOT api.is_figure(f.value, (p_figures ->> f.key)::numeric)
            ORDER BY f.key LIMIT 1);
END
$$;

-- Whether every value of `p_values` is a figure from `p_least` to 10^15: none NULL, NaN or infinite.
CREATE FUNCTION api.all_figures(p_values double precision[], p_least double precision) RETURNS boolean
    LANGUAGE sql IMMUTABLE
RETURN p_values IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM unnest(p_values) AS v(x) WHERE v.x IS NULL OR NOT (v.x BETWEEN p_least AND 1e15));
