select q'[a;']', nq'#f;#' from dual;
insert into "T;1" values ('a;
b;', 'it''s') -- not; here;
/* nor;
 here; */ ;
