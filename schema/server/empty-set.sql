-- Empties a server set before the set restored onto it is made: drops every table, view,
-- function and type of the set's schema, and leaves what extensions own to them.
SET LOCAL client_min_messages = warning;
DO $$
DECLARE
    rel record;
    routine record;
    domain record;
BEGIN
    FOR rel IN SELECT c.relname, c.relkind FROM pg_class AS c
             WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'v', 'p')
               AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = c.oid AND d.deptype = 'e') LOOP
        EXECUTE format(CASE WHEN rel.relkind = 'v' THEN 'DROP VIEW IF EXISTS %I CASCADE'
                            ELSE 'DROP TABLE IF EXISTS %I CASCADE' END, rel.relname);
    END LOOP;
    -- A routine may be gone already with one it was made of (an aggregate with its step).
    FOR routine IN SELECT p.oid, p.prokind FROM pg_proc AS p
             WHERE p.pronamespace = current_schema()::regnamespace
               AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = p.oid AND d.deptype = 'e') LOOP
        CONTINUE WHEN NOT EXISTS (SELECT 1 FROM pg_proc WHERE oid = routine.oid);
        EXECUTE format(CASE WHEN routine.prokind = 'a' THEN 'DROP AGGREGATE %s CASCADE'
                            ELSE 'DROP FUNCTION %s CASCADE' END, routine.oid::regprocedure);
    END LOOP;
    FOR domain IN SELECT t.typname FROM pg_type AS t
             WHERE t.typnamespace = current_schema()::regnamespace AND t.typtype = 'd'
               AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = t.oid AND d.deptype = 'e') LOOP
        EXECUTE format('DROP DOMAIN IF EXISTS %I CASCADE', domain.typname);
    END LOOP;
END
$$;
