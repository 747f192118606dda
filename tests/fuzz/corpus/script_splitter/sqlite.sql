create trigger tr after insert on t
begin
  update t set a = a + 1;
end;
select [a;b], `c;d` from t; -- tail
select 1;/