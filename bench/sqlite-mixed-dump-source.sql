-- Builds a database whose `.dump` has every shape of value a real one has: integers, reals, texts with
-- quotes, line breaks and bytes beyond ASCII, blobs of every length, NULLs, a table name that needs quoting
-- and a WITHOUT ROWID table. The rows per table come from temp.size when the caller has made it; each value
-- follows from the row number, so every run dumps the same text.
CREATE TEMP TABLE IF NOT EXISTS size AS SELECT 170000 AS rows;

CREATE TABLE "Order Lines; ""2024"" [EU]"(
  id INTEGER PRIMARY KEY, quantity INTEGER, price REAL, note TEXT, picture BLOB);
CREATE TABLE settings(key TEXT PRIMARY KEY, value BLOB, version INTEGER, weight REAL) WITHOUT ROWID;
CREATE TABLE events(at INTEGER, kind, payload, score REAL, comment TEXT);
CREATE INDEX events_at ON events(at);

WITH RECURSIVE n(i, h) AS (SELECT 1, 2654435761 UNION ALL
                           SELECT i + 1, (h * 1103515245 + 12345) % 2147483648 FROM n WHERE i < (SELECT rows FROM size))
INSERT INTO "Order Lines; ""2024"" [EU]"
SELECT i,
       CASE WHEN i % 13 = 0 THEN NULL ELSE h % 2001 - 1000 END,
       CASE WHEN i % 11 = 0 THEN NULL ELSE (h % 10000000) / 1000.0 - 5000 END,
       CASE i % 6
         WHEN 0 THEN NULL
         WHEN 1 THEN 'it''s ' || (h % 1000) || char(10) || 'second line ''quoted'''
         WHEN 2 THEN 'Zoë "Ång" ' || i
         WHEN 3 THEN 'three' || char(13, 10) || 'lines' || char(10) || (h % 77)
         ELSE 'plain note ' || (h % 100000) END,
       CASE WHEN i % 5 = 0 THEN NULL WHEN i % 5 = 1 THEN x'' ELSE CAST(printf('%08x%04x', h, i % 65536) AS BLOB) END
FROM n;

WITH RECURSIVE n(i, h) AS (SELECT 1, 97 UNION ALL
                           SELECT i + 1, (h * 1103515245 + 12345) % 2147483648 FROM n WHERE i < (SELECT rows FROM size))
INSERT INTO settings
SELECT 'key ' || printf('%08d', i) || CASE WHEN i % 9 = 0 THEN ' ''x''' ELSE '' END,
       CASE WHEN i % 4 = 0 THEN NULL ELSE CAST(printf('%08x', h) AS BLOB) END,
       i * 7 - 3000000,
       CASE WHEN i % 3 = 0 THEN NULL ELSE h / 3.0e9 END
FROM n;

WITH RECURSIVE n(i, h) AS (SELECT 1, 5 UNION ALL
                           SELECT i + 1, (h * 1103515245 + 12345) % 2147483648 FROM n WHERE i < (SELECT rows FROM size))
INSERT INTO events
SELECT 1700000000 + i * 60,
       CASE i % 4 WHEN 0 THEN 'login' WHEN 1 THEN 42 WHEN 2 THEN 4.25 ELSE NULL END,
       CASE i % 3 WHEN 0 THEN CAST(printf('%06x', h % 16777216) AS BLOB) WHEN 1 THEN -i ELSE 'p' || (h % 999) END,
       CASE WHEN i % 7 = 0 THEN NULL ELSE ((h % 200001) - 100000) / 64.0 END,
       CASE WHEN i % 17 = 0 THEN 'multi' || char(10) || char(10) || 'line; comment -- not one' ELSE NULL END
FROM n;
