-- Builds the database whose `.dump` bench/run times: tables of mixed types as real ones have them, with
-- quoted names, blobs, reals, negative numbers, NULLs and quotes in text. Every value follows from the row
-- number, so each run dumps the same text.
CREATE TABLE "customer accounts"(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT, balance REAL, credit INTEGER, avatar BLOB, note TEXT);
CREATE TABLE "order lines"(
  "order id" INTEGER, line INTEGER, sku TEXT, quantity INTEGER, price REAL, discount REAL,
  PRIMARY KEY("order id", line));
CREATE TABLE sensor_readings(sensor INTEGER, taken_at INTEGER, value REAL, delta REAL, raw BLOB, flags INTEGER);
CREATE TABLE tags(id INTEGER PRIMARY KEY, label TEXT UNIQUE, weight, parent INTEGER);

WITH RECURSIVE n(i, h) AS (SELECT 1, 2654435761 UNION ALL SELECT i + 1, (h * 1103515245 + 12345) % 2147483648 FROM n WHERE i < 60000)
INSERT INTO "customer accounts"
SELECT i,
       CASE i % 23 WHEN 0 THEN 'O''Brien ' || i WHEN 1 THEN 'Zoë "Z" Ång ' || i ELSE 'Cust ' || (h % 100000) END,
       CASE WHEN i % 7 = 0 THEN NULL ELSE 'u' || i || '@x.org' END,
       CASE WHEN i % 11 = 0 THEN NULL ELSE (h % 2000000 - 1000000) / 8.0 END,
       h % 20001 - 10000,
       CASE WHEN i % 5 = 0 THEN NULL WHEN i % 5 = 1 THEN x'' ELSE CAST(printf('%02x', h % 256) AS BLOB) END,
       CASE WHEN i % 97 = 0 THEN 'two' || char(10) || 'lines' WHEN i % 3 = 0 THEN NULL ELSE 'note ' || (h % 997) END
FROM n;

WITH RECURSIVE n(i, h) AS (SELECT 1, 97 UNION ALL SELECT i + 1, (h * 1103515245 + 12345) % 2147483648 FROM n WHERE i < 300000)
INSERT INTO "order lines"
SELECT i / 4 + 1, i % 4 + 1, 'S' || (h % 5000), h % 7 - 1,
       (h % 400) / 4.0,
       CASE WHEN i % 3 = 0 THEN NULL ELSE -((h % 8) / 8.0) END
FROM n;

WITH RECURSIVE n(i, h) AS (SELECT 1, 5 UNION ALL SELECT i + 1, (h * 1103515245 + 12345) % 2147483648 FROM n WHERE i < 150000)
INSERT INTO sensor_readings
SELECT h % 64, i * 15, (h % 10000) / 16.0 - 40.0,
       CASE WHEN i % 4 = 0 THEN NULL ELSE ((h % 2001) - 1000) / 64.0 END,
       CASE WHEN i % 9 = 0 THEN NULL ELSE CAST(printf('%02x', h % 256) AS BLOB) END,
       CASE WHEN i % 2 = 0 THEN -(h % 100000) ELSE h % 16 END
FROM n;

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 92226)
INSERT INTO tags
SELECT i, 'tag ' || i, CASE i % 4 WHEN 0 THEN i WHEN 1 THEN i / 3.0 WHEN 2 THEN 'heavy' ELSE NULL END,
       CASE WHEN i > 1 THEN i / 2 END
FROM n;
