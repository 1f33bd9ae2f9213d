#pragma once
// Watch-list import folders made up for tests and benchmarks: the version
// record, the list header, the text table (GBK, CRLF) and the photo files.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace testsupport {

struct WatchItem {
    QString column;
    int role = 0; // 1 name, 2 ID number
    qint32 priority = 0;
};

struct WatchFolder {
    QString listName = QStringLiteral("测试名单");
    QStringList columns{QStringLiteral("姓名"), QStringLiteral("公民身份号码"), QStringLiteral("备注")};
    qint64 rows = 3;
    // The fields of data line i (1-based); the default gives made-up people.
    std::function<QStringList(qint64)> row;
    QList<WatchItem> items{{QStringLiteral("姓名"), 1, 2}, {QStringLiteral("公民身份号码"), 2, 1}};
    // With photos, the photo of line i (empty: none, length 0).
    std::function<QByteArray(qint64)> photo;
    // Raw files in place of the generated ones.
    std::optional<QByteArray> version;
    std::optional<QByteArray> header;
    std::optional<QByteArray> photoIndex;
};

QByteArray VersionRecord(const QString& listName);
// itemCount, when given, is written in place of the real count.
QByteArray HeaderBytes(const QList<WatchItem>& items, std::optional<qint32> itemCount = std::nullopt);
// Made-up person i: a name, an 18-character ID number with a valid check
// digit, a remark.
QStringList SamplePerson(qint64 i);
// A small JPEG-like photo of n bytes, different for each i.
QByteArray SamplePhoto(qint64 i, int bytes);

// Writes the folder (made if missing) and returns its path.
QString WriteWatchFolder(const QString& folder, const WatchFolder& fixture);

} // namespace testsupport
