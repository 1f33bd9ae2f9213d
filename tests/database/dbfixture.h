#pragma once
// A program folder with freshly created, encrypted Kvo.mdb and KvoDL.mdb.
#include "testdir.h"

#include <gtest/gtest.h>

#include <QString>

namespace testsupport {

inline const QString TestPassword = QStringLiteral("kestrel817");

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString kvo() const { return kvo_; }
    QString kvodl() const { return kvodl_; }
    QString path(const QString& name) const { return dir_.file(name); }
    // Runs a statement on a connection string; the rows changed.
    static int exec(const QString& connection, const QString& sql);

    TempDir dir_;
    QString kvo_;
    QString kvodl_;
};

} // namespace testsupport
