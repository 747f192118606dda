#include "oracle/logon/DatabaseList.h"
#include "tests/support/QtFiles.h"
#include "tests/support/QtPrinting.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zeltorav::oracle {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

using testsupport::writeFile;

TEST(TnsAliasesTest, NamesAtTheTopLevelOnlyWithCommentsAndIncludes)
{
    const QTemporaryDir folder;
    writeFile(folder.filePath("tnsnames.ora"),
              "# company databases\n"
              "ORCL =\n"
              "  (DESCRIPTION =\n"
              "    (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521))\n"
              "    (CONNECT_DATA = (SERVICE_NAME = orcl.example.com))  # HOST = not-an-alias\n"
              "  )\n"
              "sales.example.com, SALES=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db2)(PORT=1521))"
              "(CONNECT_DATA=(SID=sales)))\n"
              "IFILE = more/test.ora\n"
              "ifile = tnsnames.ora\n");
    writeFile(folder.filePath("more/test.ora"), "TEST = (DESCRIPTION = (ADDRESS = (HOST = t)))\n");

    EXPECT_THAT(tnsAliasesInFile(folder.filePath("tnsnames.ora")),
                ElementsAre("ORCL", "sales.example.com", "SALES", "TEST"));
    EXPECT_TRUE(tnsAliasesInFile(folder.filePath("missing.ora")).isEmpty());
}

TEST(TnsAliasesTest, TnsAdminComesBeforeOracleHome)
{
    const QTemporaryDir folder;
    writeFile(folder.filePath("admin/tnsnames.ora"), "FROM_TNS_ADMIN = (DESCRIPTION = ())\n");
    writeFile(folder.filePath("home/network/admin/tnsnames.ora"), "FROM_HOME = (DESCRIPTION = ())\n");
    qputenv("ORACLE_HOME", folder.filePath("home").toUtf8());

    qputenv("TNS_ADMIN", folder.filePath("admin").toUtf8());
    EXPECT_THAT(tnsAliases(), ElementsAre("FROM_TNS_ADMIN"));
    qputenv("TNS_ADMIN", folder.filePath("empty").toUtf8());
    EXPECT_THAT(tnsAliases(), ElementsAre("FROM_HOME"));
    qunsetenv("ORACLE_HOME");
    qunsetenv("TNS_ADMIN");
    EXPECT_TRUE(tnsAliases().isEmpty());
}

// The driver manager reads the data source files named by the environment, so the user's own stay out.
TEST(DatabaseChoicesTest, AliasesDataSourcesTheEmbeddedDatabaseThenEarlierOnesOnce)
{
    const QTemporaryDir folder;
    writeFile(folder.filePath("tns/tnsnames.ora"), "ORCL = (DESCRIPTION = ())\nSALES = (DESCRIPTION = ())\n");
    writeFile(folder.filePath("odbcinst.ini"), "[SQLite3]\nDriver=libsqlite3odbc.so\n");
    writeFile(folder.filePath("odbc.ini"), "[shared]\nDriver=SQLite3\nDatabase=/tmp/shared.db\n");
    writeFile(folder.filePath("user-odbc.ini"), "[mine]\nDriver=SQLite3\nDatabase=/tmp/mine.db\n");
    qputenv("TNS_ADMIN", folder.filePath("tns").toUtf8());
    qputenv("ODBCSYSINI", folder.path().toUtf8());
    qputenv("ODBCINI", folder.filePath("user-odbc.ini").toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath("data").toUtf8());

    EXPECT_THAT(odbcDataSources(), UnorderedElementsAre("odbc:mine", "odbc:shared"));
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(dataFolder.startsWith(folder.filePath("data")));
    const QString embedded = QStringLiteral("sqlite:") + dataFolder + QStringLiteral("/zeltorav.db");

    const QStringList choices = databaseChoices({"odbc:DSN=other", "SALES", "postgresql://localhost/app"});

    ASSERT_EQ(choices.size(), 7);
    EXPECT_THAT(choices.mid(0, 2), ElementsAre("ORCL", "SALES"));
    EXPECT_THAT(choices.mid(2, 2), UnorderedElementsAre("odbc:mine", "odbc:shared"));
    EXPECT_THAT(choices.mid(4), ElementsAre(embedded, "odbc:DSN=other", "postgresql://localhost/app"));
    EXPECT_TRUE(QFileInfo(dataFolder).isDir()) << "the embedded database can be created at the first logon";
}

}  // namespace
}  // namespace zeltorav::oracle
