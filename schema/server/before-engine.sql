-- What an account set on a PostgreSQL server needs so that the program's SQL reads there as it
-- reads in a file: case-blind text for codes and names, and the functions SQLite has built in
-- or the program adds to it. Run once, before the tables, by 新建账套 on a server.

CREATE EXTENSION IF NOT EXISTS citext;
-- "x = ? COLLATE NOCASE" compares without regard to case, as in a file.
CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
-- Date columns the bill designer adds keep the date's text, as in a file.
CREATE DOMAIN datetime AS text;

-- Every function here is pure and says so: a query that calls one may still be shared out
-- among the server's workers.
CREATE FUNCTION ifnull(anycompatible, anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT coalesce($1, $2)';
CREATE FUNCTION "isnull"(anycompatible, anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT coalesce($1, $2)';
CREATE FUNCTION "isnull"(anyelement) RETURNS integer
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT CASE WHEN $1 IS NULL THEN 1 ELSE 0 END';

-- The year, month or day of an ISO date text; NULL for anything else.
CREATE FUNCTION year(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT CASE WHEN $1 ~ '^\d{4}-\d{2}-\d{2}' THEN substr($1, 1, 4)::integer END$$;
CREATE FUNCTION month(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT CASE WHEN $1 ~ '^\d{4}-\d{2}-\d{2}' THEN substr($1, 6, 2)::integer END$$;
CREATE FUNCTION day(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT CASE WHEN $1 ~ '^\d{4}-\d{2}-\d{2}' THEN substr($1, 9, 2)::integer END$$;
-- The day number of an ISO date, as SQLite counts it (noon of the day).
CREATE FUNCTION julianday(text) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT (to_date(substr($1, 1, 10), 'YYYY-MM-DD') - date '2000-01-01') + 2451544.5$$;

-- The sum of the values as a real number, 0.0 over no rows. Workers may each sum a part, as
-- they do for the server's own sum.
CREATE AGGREGATE total(double precision) (sfunc = float8pl, stype = double precision, initcond = '0',
                                          combinefunc = float8pl, parallel = safe);

-- A table's columns as SQLite lists them: name, type as the program declares it, whether NOT
-- NULL, default, and the place in the primary key (0: none).
CREATE FUNCTION pragma_table_info(text)
    RETURNS TABLE (cid integer, name text, type text, "notnull" integer, dflt_value text, pk integer)
    LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT (a.attnum - 1)::integer, a.attname::text,
           CASE WHEN t.typname IN ('int2', 'int4', 'int8') THEN 'INTEGER'
                WHEN t.typname IN ('float4', 'float8') THEN 'REAL'
                WHEN t.typname = 'citext' THEN 'TEXT COLLATE NOCASE'
                WHEN t.typname = 'bytea' THEN 'BLOB'
                WHEN t.typname = 'varchar' AND a.atttypmod > 4 THEN 'VARCHAR(' || (a.atttypmod - 4) || ')'
                ELSE upper(t.typname) END,
           CASE WHEN a.attnotnull THEN 1 ELSE 0 END, pg_get_expr(d.adbin, d.adrelid),
           coalesce(array_position(i.indkey::int2[], a.attnum), 0)::integer
    FROM pg_attribute AS a
    JOIN pg_type AS t ON t.oid = a.atttypid
    LEFT JOIN pg_attrdef AS d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
    LEFT JOIN pg_index AS i ON i.indrelid = a.attrelid AND i.indisprimary
    WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped
    ORDER BY a.attnum
$$;

CREATE FUNCTION iif(boolean, anycompatible, anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END';
CREATE FUNCTION iif(integer, anycompatible, anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT CASE WHEN $1 <> 0 THEN $2 ELSE $3 END';

-- Bytes as upper-case hexadecimal text.
CREATE FUNCTION hex(bytea) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT upper(encode($1, 'hex'))$$;

-- The elements of a JSON array of numbers with their places from 0, as SQLite's json_each
-- gives them: ids and quantities bound as one parameter.
CREATE FUNCTION json_each(text) RETURNS TABLE (key integer, value double precision) LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT (place - 1)::integer, element::double precision
          FROM jsonb_array_elements_text($1::jsonb) WITH ORDINALITY AS elements(element, place)$$;

-- SQLite's group_concat(x) (read here as string_agg): any values, joined by commas.
CREATE FUNCTION group_concat_step(text, anyelement) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT CASE WHEN $2 IS NULL THEN $1 WHEN $1 IS NULL THEN $2::text ELSE $1 || ',' || $2::text END$$;
CREATE AGGREGATE string_agg(anyelement) (sfunc = group_concat_step, stype = text);
