-- The setup of the lists' result columns and find conditions (单据结果窗体自定义, 基础资料结果
-- 窗体自定义), as the program keeps it in a file (ResultColumns, FindFields): administrators'
-- work, for every operator's lists, with the values the setup gives. The rows the setup did not
-- write stay.

-- Replaces the result columns the setup wrote for list `p_type` by `p_columns` (an array of
-- {field, title, align, format, shown, summed, merged, width}), numbered from 1 in their order.
CREATE FUNCTION api.save_result_columns(p_type integer, p_columns jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.administrator_for('设置列表的栏目');
BEGIN
    IF jsonb_typeof(p_columns) IS DISTINCT FROM 'array' OR jsonb_array_length(p_columns) > 1000
       OR EXISTS (SELECT 1 FROM jsonb_to_recordset(p_columns) AS c(align integer, shown integer, summed integer, merged integer,
                                                                    width integer)
                  WHERE c.align IS DISTINCT FROM 1 AND c.align IS DISTINCT FROM 4 AND c.align IS DISTINCT FROM 7
                     OR coalesce(c.shown NOT IN (0, 1), true) OR coalesce(c.summed NOT IN (0, 1), true)
                     OR coalesce(c.merged NOT IN (0, 1), true) OR c.width NOT BETWEEN 0 AND 1000000) THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = '服务器拒绝了这项操作：列表栏目的对齐、显示、合计、合并或宽度不对（最多一千栏）。请在本程序中重新设置。';
    END IF;
    PERFORM api.take_turn(false);
    DELETE FROM tblfindinfoentry WHERE ftypeid = p_type AND fisdefault = 1;
    INSERT INTO tblfindinfoentry (ftypeid, fentryid, ffieldname, ftitlename, falign, fdataformat, fisshow, fissum, fismerge,
                                  fisdefault, fwidth)
    SELECT p_type, c.place, c.field, c.title, c.align, c.format, c.shown, c.summed, c.merged, 1, c.width
    FROM ROWS FROM (jsonb_to_recordset(p_columns) AS (field text, title text, align integer, format text, shown integer,
                                                      summed integer, merged integer, width integer))
         WITH ORDINALITY AS c(field, title, align, format, shown, summed, merged, width, place)
    ORDER BY c.place;
END
$$;

-- Replaces the find conditions the setup wrote for list `p_type` by `p_fields` (an array of
-- {field, title, numType, classId, byName}), numbered from 1 in their order.
CREATE FUNCTION api.save_find_fields(p_type integer, p_fields jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE STRICT SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.administrator_for('设置列表的查询条件');
BEGIN
    IF jsonb_typeof(p_fields) IS DISTINCT FROM 'array' OR jsonb_array_length(p_fields) > 1000
       OR EXISTS (SELECT 1 FROM jsonb_to_recordset(p_fields) AS f(by_name integer) WHERE coalesce(f.by_name NOT IN (0, 1), true)) THEN
        RAISE EXCEPTION USING ERRCODE = '22023',
            MESSAGE = '服务器拒绝了这项操作：列表的查询条件不对（按名称只能是或否，最多一千个条件）。请在本程序中重新设置。';
    END IF;
    PERFORM api.take_turn(false);
    DELETE FROM tblfindinfoentry2 WHERE ftypeid = p_type AND fisdefault = 1;
    INSERT INTO tblfindinfoentry2 (ftypeid, fentryid, ffieldname, ftitlename, fnumtype, fitemclassid, fnumbername, fisdefault)
    SELECT p_type, f.place, f.field, f.title, f.num_type, f.class_id, f.by_name, 1
    FROM ROWS FROM (jsonb_to_recordset(p_fields) AS (field text, title text, num_type integer, class_id integer, by_name integer))
         WITH ORDINALITY AS f(field, title, num_type, class_id, by_name, place)
    ORDER BY f.place;
END
$$;
