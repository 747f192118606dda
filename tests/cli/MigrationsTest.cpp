/*
 * Feeds a folder of versioned SQL migrations through the program, against PostgreSQL and against
 * SQLite, and checks that they run in version order. The fixture writes the migrations twice, once
 * in each database's dialect, and a helper writes the per-entry block and starts the program
 * inside one of the two folders. The tests then query a view in the resulting database, whose row
 * depends on the tables, seeds and later alterations having taken effect. On PostgreSQL the same
 * folder is first run in name order, which must fail, to show that the order matters.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using zeltorav::testsupport::PostgresServer;
using zeltorav::testsupport::ProgramResult;
using zeltorav::testsupport::runProgram;

// One migration file: its name, which carries the version, and its text. A null onSqlite means
// that sql serves both databases.
struct Migration {
    const char* file;
    const char* sql;
    const char* onSqlite = nullptr;  // where SQLite's SQL differs
};

// Each builds on the ones before it; V13.1 alters what V13 made, and V14's index needs the work before it
// committed on PostgreSQL.
const Migration migrations[] = {
    {"V1__create_customers.sql", "CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(100) NOT NULL);"},
    {"V2__create_suppliers.sql", "CREATE TABLE suppliers (id INTEGER PRIMARY KEY, name VARCHAR(100));"},
    {"V3__create_products.sql",
     "CREATE TABLE products (id INTEGER PRIMARY KEY,\n  title VARCHAR(100) NOT NULL,\n"
     "  supplier_id INTEGER REFERENCES suppliers (id));"},
    {"V4__create_orders.sql",
     "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL REFERENCES customers (id));"},
    {"V5__create_order_lines.sql",
     "CREATE TABLE order_lines (order_id INTEGER NOT NULL REFERENCES orders (id),\n"
     "  product_id INTEGER NOT NULL REFERENCES products (id), quantity INTEGER NOT NULL);"},
    {"V6__add_customer_email.sql", "ALTER TABLE customers ADD COLUMN email VARCHAR(200);"},
    {"V7__create_warehouses.sql", "CREATE TABLE warehouses (id INTEGER PRIMARY KEY, city VARCHAR(100));"},
    {"V8__add_product_warehouse.sql",
     "ALTER TABLE products ADD COLUMN warehouse_id INTEGER REFERENCES warehouses (id);"},
    {"V9__seed_suppliers.sql", "INSERT INTO suppliers (id, name) VALUES (1, 'Acme');"},
    {"V10__seed_warehouses.sql", "INSERT INTO warehouses (id, city) VALUES (1, 'Tucson');"},
    {"V11__seed_products.sql",
     "INSERT INTO products (id, title, supplier_id, warehouse_id) VALUES (1, 'Anvil', 1, 1);"},
    {"V12__seed_orders.sql",
     "INSERT INTO customers (id, name, email) VALUES (1, 'Wile', 'wile@example.com');\n"
     "INSERT INTO orders (id, customer_id) VALUES (1, 1);\n"
     "INSERT INTO order_lines (order_id, product_id, quantity) VALUES (1, 1, 3);"},
    {"V13__create_prices.sql",
     "CREATE TABLE prices (product_id INTEGER NOT NULL REFERENCES products (id), amount NUMERIC(10, 2) NOT NULL);\n"
     "INSERT INTO prices (product_id, amount) VALUES (1, 9.50);"},
    {"V13.1__add_price_currency.sql", "ALTER TABLE prices ADD COLUMN currency CHAR(3) NOT NULL DEFAULT 'EUR';"},
    {"V14__index_prices.sql", "CREATE INDEX CONCURRENTLY prices_by_currency ON prices (currency);",
     "CREATE INDEX prices_by_currency ON prices (currency);"},
    {"V15__create_order_totals.sql",
     "CREATE VIEW order_totals AS\n"
     "SELECT l.order_id, SUM(l.quantity * p.amount) AS total, p.currency\n"
     "FROM order_lines l JOIN prices p ON p.product_id = l.product_id\n"
     "GROUP BY l.order_id, p.currency;"},
    {"V16__add_order_placed.sql", "ALTER TABLE orders ADD COLUMN placed DATE;"},
    {"V17__set_order_placed.sql", "UPDATE orders SET placed = '2024-01-02' WHERE id = 1;"},
    {"V18__create_customer_orders.sql",
     "CREATE VIEW customer_orders AS\n"
     "SELECT c.name, o.placed, t.total, t.currency\n"
     "FROM customers c JOIN orders o ON o.customer_id = c.id JOIN order_totals t ON t.order_id = o.id;"},
};

// Reads the view V18 makes. Its one row draws on many files: the name from V12, the date from V17,
// the currency from V13.1's default, and the total from V12's quantity 3 times V13's price 9.50.
const char* const lastMigrationsView = "SELECT name, placed, total, currency FROM customer_orders";

// GoogleTest builds a new fixture for each test, so the tests share no folder and no script.
class MigrationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // runMigrations names this one file as both the opening and the closing block, so the
        // migrations come in through the per-entry block alone.
        work.writeFile("empty.sql");
        for (const auto& migration : migrations) {
            // Both folders hold the same file names, so the version order under test is the same
            // and just the SQL may differ.
            work.writeFile(std::string("pg/") + migration.file, std::string(migration.sql) + "\n");
            work.writeFile(std::string("lite/") + migration.file,
                           std::string(migration.onSqlite ? migration.onSqlite : migration.sql) + "\n");
        }
    }

    // The program in the migrations' folder, where the per-entry block's includes resolve.
    ProgramResult runMigrations(const std::string& folder, const std::string& perEntry, const std::string& order,
                                const std::string& logon) const
    {
        // The blocks lie beside the migration folder, not in it. As the program's working
        // directory is the folder itself, the include lines can use bare file names, while the
        // blocks, the script and the SQLite database are reached through "../".
        work.writeFile("each.sql", perEntry);
        return runProgram(zeltoravCommand({"--batch", "--dir", "./", "--mask", "V*.sql", "--order", order, "--out",
                                           "../run.sql", "--begin", "../empty.sql", "--on-file", "../each.sql", "--end",
                                           "../empty.sql", "--execute", "--logon", logon}),
                          {work.path() / folder});
    }

    TempDirectory work;
};

// Returns the rows as text with '|' between columns and a newline after each row, the same shape
// the PostgreSQL test compares. If the file cannot be opened or the query does not compile, the
// result is empty, which fails a comparison with an expected row.
std::string sqliteRows(const std::string& path, const std::string& query)
{
    sqlite3* db = nullptr;
    std::string rows;
    // Opening read-only makes a missing database an error; it is not created as an empty file.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                    if (column > 0)
                        rows += '|';
                    // SQLite returns a null pointer for an SQL NULL. The field then stays empty
                    // but its separator is kept, so later columns do not shift.
                    if (const auto* text = sqlite3_column_text(statement, column))
                        rows += reinterpret_cast<const char*>(text);
                }
                rows += "\n";
            }
        }
        // Has to come before the close, because sqlite3_close refuses while a statement is open.
        // After a failed prepare the pointer is null, which finalize accepts.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

TEST_F(MigrationsTest, AFolderOfVersionedMigrationsRunsInVersionOrderOnPostgres)
{
    PostgresServer& server = PostgresServer::shared();
    const std::string logon = PostgresServer::superuser() + "/" + PostgresServer::superuserPassword() + "@"
                              + server.databaseUrl("migrations");
    // Committed file by file: CREATE INDEX CONCURRENTLY runs only outside a transaction.
    const std::string perEntry = "\\i '<nameExt>'\nCOMMIT;\n";

    // Each of the two runs gets a new database: tables left by the failing run would make the
    // CREATE TABLE statements of the next one fail.
    server.recreateDatabase("migrations");
    // By name V10 sorts ahead of V7, so the insert into warehouses comes before the table is made.
    const ProgramResult byName = runMigrations("pg", perEntry, "name", logon);
    EXPECT_EQ(byName.exitStatus, 3) << byName.out;
    EXPECT_NE(byName.out.find("does not exist"), std::string::npos) << byName.out;

    server.recreateDatabase("migrations");
    const ProgramResult byVersion = runMigrations("pg", perEntry, "version", logon);
    EXPECT_EQ(byVersion.exitStatus, 0) << byVersion.err << byVersion.out;
    // Looked for apart from the exit status, so an error that the status did not reflect would
    // still fail the test.
    EXPECT_EQ(byVersion.out.find("ERROR"), std::string::npos) << byVersion.out;
    // An INTEGER times a NUMERIC(10, 2) keeps two decimals on PostgreSQL, hence 28.50 and not
    // 28.5.
    EXPECT_EQ(server.query("migrations", lastMigrationsView), "Wile|2024-01-02|28.50|EUR\n");
    // A CREATE INDEX CONCURRENTLY that fails part way leaves an index marked invalid, so finding
    // the index by name would not prove that V14 succeeded.
    EXPECT_EQ(
        server.query("migrations", "SELECT indisvalid FROM pg_index WHERE indexrelid = 'prices_by_currency'::regclass"),
        "t\n");
}

TEST_F(MigrationsTest, AFolderOfVersionedMigrationsRunsInVersionOrderOnSqlite)
{
    // The include line is the sqlite3 shell's .read, and the lite folder's V14 has no
    // CONCURRENTLY, which SQLite does not know.
    const ProgramResult result = runMigrations("lite", ".read '<nameExt>'\nCOMMIT;\n", "version", "@sqlite:../run.db");
    EXPECT_EQ(result.exitStatus, 0) << result.err << result.out;
    EXPECT_EQ(result.out.find("Error"), std::string::npos) << result.out;
    // SQLite turns 9.50 into the floating-point number 9.5, so 3 * 9.5 prints as 28.5, without
    // PostgreSQL's trailing zero.
    EXPECT_EQ(sqliteRows((work.path() / "run.db").string(), lastMigrationsView), "Wile|2024-01-02|28.5|EUR\n");
}

}  // namespace
