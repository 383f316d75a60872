-- Rounds at the given places half away from zero on the decimal the value reads as to 15
-- significant digits, as the program rounds in a file: 166.125 gives 166.13, 2.675 gives 2.68
-- though its nearest double lies below it, 0.7 * 1.5 gives 1.05. A double read as numeric keeps
-- 15 significant digits, and numeric rounds a half away from zero. NULL, NaN and the infinities
-- come back as they are. Made with the set, and made anew with the program's functions, so that
-- a set made by an earlier program rounds as this one. One SQL expression, which the server
-- writes into the statement that calls it, where a procedural function's call costs more than
-- the rounding (a weighted-average run rounds every line it prices).
CREATE OR REPLACE FUNCTION public.round(double precision, integer) RETURNS double precision
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 = 'Infinity' OR $1 = '-Infinity' OR $1 = 'NaN' THEN $1
                ELSE pg_catalog.round($1::numeric, greatest($2, 0))::double precision END
$$;
