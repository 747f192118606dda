SELECT 1 AS x \gset
\set n :x
SELECT :n \; SELECT :'n';
\if :{?n}
  \echo yes
\elif false
\else
\endif
COPY t FROM stdin;
1
\.
\copy t from stdin
2
\.
SELECT U&'\' AS u;
