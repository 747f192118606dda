REM a remark
PROMPT Hello; world
SET ECHO ON;
@setup
@@ sub/part.sql
STA other.sql
exit
select 1
/
