create table t (a number);
insert into t values (1); -- one
select 1 from dual;  select 2 from dual;
