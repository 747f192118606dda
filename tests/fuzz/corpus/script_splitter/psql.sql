create function f() returns int as $$
begin
  return 1;
end;
$$ language plpgsql;
select E'x\';y', $1; select 1 /* a /* b; */ c; */;
create rule r as on insert to t do also (insert into a values (1); insert into b values (2));
SET search_path TO public;
start transaction;
