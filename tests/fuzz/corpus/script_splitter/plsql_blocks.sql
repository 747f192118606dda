begin
  null; /* it's fine */
end;
/
create or replace procedure p is
begin
  null;
end;
/
begin
  null;
end;
.
