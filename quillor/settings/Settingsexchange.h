#pragma once
// The .set settings exchange file: the Config row, the users with their
// password digests and the whole of schema.ini, as GBK text with CR LF
// after every line. A file is read and checked whole before an import
// changes anything.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct SetFileUser {
    QString name;
    QString digest;
};

struct SetFileContents {
    int defPort = 0;
    int clear = 0;
    int saveInterval = 0;
    bool autoSave = false;
    bool showLogin = false;
    QString cols;
    QList<SetFileUser> users;
    QList<QByteArray> schemaLines; // as in schema.ini, without line ends
};

// The file's bytes.
QByteArray ComposeSetFile(const SetFileContents& contents);

// The limits a file's values are checked against.
struct SetFileLimits {
    int clearSeconds = 60;
    int saveIntervalMinutes = 60;
};

// A file read and checked: its contents, or the message of its refusal.
struct SetFileReading {
    std::optional<SetFileContents> contents;
    QString refusal;
};
SetFileReading ReadSetFile(const QString& path, const SetFileLimits& limits);

// The lines of a text, split at LF with a CR before it dropped; a final
// line end opens no further line.
QList<QByteArray> TextLines(const QByteArray& bytes);

// An import's changes, made only when all of them can be: schema.bak kept,
// the new schema.ini written beside the old one, Config and the users
// replaced in one transaction, and then the new schema.ini put in place.
// The message of the failure, or nothing.
std::optional<QString> ApplySetFile(const SetFileContents& contents);
