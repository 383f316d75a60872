-- The setup of the lists' result columns and find conditions (单据结果窗体自定义, 基础资料结果
-- 窗体自定义), as the program keeps it in a file (ResultColumns, FindFields): administrators'
-- work, for every operator's lists. The rows the setup did not write stay.

-- Replaces the result columns the setup wrote for list `p_type` by `p_columns` (an array of
-- {field, title, align, format, shown, summed, merged, width}), numbered from 1 in their order.
CREATE FUNCTION api.save_result_columns(p_type integer, p_columns jsonb) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.administrator_for('设置列表的栏目');
BEGIN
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
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
    who integer := api.administrator_for('设置列表的查询条件');
BEGIN
    PERFORM api.take_turn(false);
    DELETE FROM tblfindinfoentry2 WHERE ftypeid = p_type AND fisdefault = 1;
    INSERT INTO tblfindinfoentry2 (ftypeid, fentryid, ffieldname, ftitlename, fnumtype, fitemclassid, fnumbername, fisdefault)
    SELECT p_type, f.place, f.field, f.title, f.num_type, f.class_id, f.by_name, 1
    FROM ROWS FROM (jsonb_to_recordset(p_fields) AS (field text, title text, num_type integer, class_id integer, by_name integer))
         WITH ORDINALITY AS f(field, title, num_type, class_id, by_name, place)
    ORDER BY f.place;
END
$$;
