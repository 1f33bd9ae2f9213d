/*
 * Gives each test its own pair of keyed database files and the strings that open them. SetUp
 * creates both before the test body, exec runs statements on either, and TearDown closes idle
 * connections before dir_ is destroyed.
 */
#include "dbfixture.h"

#include "connection.h"
#include "connectionstring.h"
#include "query.h"
#include "setup.h"

namespace testsupport {

void DatabaseTest::SetUp()
{
    database::setup::createDatabase(dir_.file("Kvo.mdb"), TestPassword, database::setup::recordsScript());
    database::setup::createDatabase(dir_.file("KvoDL.mdb"), TestPassword, database::setup::watchListScript());
    kvo_ = database::jetConnectionString(dir_.file("Kvo.mdb"), TestPassword);
    kvodl_ = database::jetConnectionString(dir_.file("KvoDL.mdb"), TestPassword);
}

void DatabaseTest::TearDown()
{
    database::closeIdleConnections();
}

int DatabaseTest::exec(const QString& connection, const QString& sql)
{
    database::Query q(connection);
    q.setSql(sql);
    return q.execSql();
}

} // namespace testsupport
