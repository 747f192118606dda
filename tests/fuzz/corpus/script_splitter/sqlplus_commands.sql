DEFINE x = 1
PROMPT a -
b &x -
c
select &&x. from dual;
/
begin
  null;
end;
.
run
COL v NEW_V w
HO ls
!ls
ACC y DEF 2 HIDE
R
