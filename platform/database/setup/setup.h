#pragma once
// The installation's side of the databases: the program never creates
// Kvo.mdb or KvoDL.mdb; the set-up does, from the Jet DDL scripts in
// scripts/schema/, encrypted with the installation's password.
#include <QString>
#include <QStringList>

namespace database::setup {

// The Jet DDL scripts of Kvo.mdb and KvoDL.mdb.
QString recordsScript();
QString watchListScript();

// Creates a new database file from a script of statements ended by ";".
// The file appears whole or not at all; an existing file is never touched
// (Error, Other).
void createDatabase(const QString& path, const QString& password, const QString& script);

// Makes the installation settings file when it is missing (mode 0600, the
// default password) and keeps its mode 0600, then creates Kvo.mdb and
// KvoDL.mdb where they are missing. Returns the names of the files made.
QStringList createInstallation(const QString& folder);

} // namespace database::setup
