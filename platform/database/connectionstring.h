#pragma once
// Jet connection strings: the program keeps their OLE DB form, and the layer
// takes the file and the password out of them.
#include <QString>

namespace database {

struct ConnectionTarget {
    QString file;     // Data Source
    QString password; // Jet OLEDB:Database Password; empty for none
};

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>;Persist Security
// Info=False;Jet OLEDB:Database Password=<password>". A value holding ";",
// a quote or blanks at its ends is quoted, so any password survives.
QString jetConnectionString(const QString& file, const QString& password);

// Keys are found without regard to case; values may be quoted with " or '
// (the quote doubled inside). Throws Error (Open) when Data Source is missing.
ConnectionTarget parseConnectionString(const QString& connectionString);

} // namespace database
