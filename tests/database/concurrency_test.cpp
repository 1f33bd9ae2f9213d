// A large open result holds no lock: rows can be deleted on another
// connection while a worker thread walks 200000 records.
#include "dbfixture.h"
#include "query.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using database::Query;

namespace {

constexpr int Records = 200000;

class Concurrency : public testsupport::DatabaseTest {};

TEST_F(Concurrency, DeletingWhileAWorkerWalksAnOpenResult)
{
    // Every thousandth record carries a photo.
    exec(kvo(), QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,"
                    "有效结束日期,Photo,是否黑名单) "
                    "SELECT '2024-05-07 12:00:00', '张' || i, 1, 1, '1980-05-07 00:00:00', '北京市东城区某某路' || i || '号', "
                    "printf('1101011980%08d', i), '北京市公安局东城分局', '2005-03-07 00:00:00', '2025-03-07 00:00:00', "
                    "CASE WHEN i % 1000 = 0 THEN randomblob(4096) END, 0 FROM n")
                    .arg(Records));

    Query list(kvo());
    list.setSql(QStringLiteral("SELECT * FROM KvoTable ORDER BY 编号"));
    list.open();
    ASSERT_EQ(list.recordCount(), Records);

    std::atomic<int> walked{0};
    std::atomic<bool> failed{false};
    int photos = 0;
    std::thread worker([&] {
        try {
            // As the history list's fill thread does: move to each row by
            // its number, format its cells, fetch the photos it shows.
            for (int recNo = 1; recNo <= Records; ++recNo) {
                list.moveBy(recNo - list.recNo());
                if (list.recNo() != recNo || list.field(0).asInteger() != recNo)
                    failed = true;
                for (int c = 1; c <= 10; ++c)
                    list.field(c).asString();
                if (!list.field(QStringLiteral("Photo")).isNull() && recNo < 50000)
                    photos += list.field(QStringLiteral("Photo")).asBytes().size() == 4096;
                walked = recNo;
            }
        } catch (...) {
            failed = true;
        }
    });
    while (walked < 1000 && !failed)
        std::this_thread::yield();
    Query remove(kvo());
    remove.setSql(QStringLiteral("DELETE FROM KvoTable WHERE 编号 >= :a AND 编号 < :b"));
    remove.setParam(QStringLiteral("a"), 100000);
    remove.setParam(QStringLiteral("b"), 101000);
    EXPECT_EQ(remove.execSql(), 1000);
    const int walkedAtDeletion = walked;
    worker.join();

    EXPECT_FALSE(failed);
    EXPECT_LT(walkedAtDeletion, Records) << "the deletion did not wait for the walk";
    EXPECT_EQ(photos, 49);
    // The walk kept its rows; the deleted record's photo is gone, the others stay.
    list.setRecNo(100000);
    EXPECT_EQ(list.field(QStringLiteral("姓名")).asString(), QStringLiteral("张100000"));
    EXPECT_TRUE(list.field(QStringLiteral("Photo")).asBytes().isEmpty());
    list.setRecNo(99000);
    EXPECT_EQ(list.field(QStringLiteral("Photo")).asBytes().size(), 4096);
    Query count(kvo());
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM KvoTable"));
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), Records - 1000);
}

} // namespace
