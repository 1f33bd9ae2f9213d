// The removal watcher against the simulated reader.
#include "reading/Globals.h"
#include "reading/Readbasemsg.h"

#include "narvox.h"
#include "simreader.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using testsupport::cardText;
using testsupport::SimReader;

namespace {

constexpr int Usb = 1001;

// The watcher takes the port and the kind of card from globals, which are reset after each test so
// that none inherits a card.
class ReadBaseTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ReaderPort = 0;
        CardKind = 0;
    }

    // Lays the card, opens the port and selects the card, as a read leaves the reader.
    void readIdentityCard(const SimReader& reader)
    {
        ASSERT_EQ(reader.put(cardText()), 0);
        // The order matters: a card can be selected only after it was found on an open port. The
        // globals are set last, when the reader is ready for the watcher. CardKind 2 stands for an
        // identity card.
        ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
        unsigned char buffer[NARVOX_TEXT_BUFFER] = {};
        ASSERT_EQ(SDT_StartFindIDCard(Usb, buffer, 0), NARVOX_CARD_FOUND);
        ASSERT_EQ(SDT_SelectIDCard(Usb, buffer, 0), NARVOX_OK);
        ReaderPort = Usb;
        CardKind = 2;
    }
};

TEST_F(ReadBaseTest, IdentityCardIsWatchedUntilTakenAway)
{
    SimReader reader("port = 1001\ntrace = yes\n");
    readIdentityCard(reader);
    EXPECT_TRUE(ReadBaseThread::CardStillPresent());

    ReadBaseThread watcher;
    watcher.start();
    // Several checks pass while the card stays.
    EXPECT_FALSE(watcher.wait(1200));
    EXPECT_GE(reader.calls().filter(QStringLiteral("SDT_ReadNewAppMsg")).size(), 3);

    ASSERT_EQ(reader.remove(), 0);
    EXPECT_TRUE(watcher.wait(10000));
    EXPECT_FALSE(ReadBaseThread::CardStillPresent());
}

TEST_F(ReadBaseTest, ANewCardLaidMeanwhileCountsAsRemoval)
{
    SimReader reader;
    readIdentityCard(reader);
    ReadBaseThread watcher;
    watcher.start();
    // The new card has not been found and selected as the first one was, so the check fails as if
    // the reader were empty.
    ASSERT_EQ(reader.put(cardText({{QStringLiteral("name"), QStringLiteral("李四")}})), 0);
    EXPECT_TRUE(watcher.wait(10000));
}

TEST_F(ReadBaseTest, StopEndsTheWatchWithoutWaitingForThePause)
{
    SimReader reader;
    readIdentityCard(reader);
    ReadBaseThread watcher;
    watcher.start();
    QThread::msleep(100); // inside the pause between two checks
    QElapsedTimer clock;
    clock.start();
    watcher.StopAndWait();
    EXPECT_TRUE(watcher.isFinished());
    // Ending sooner than one PollInterval shows that the pause is interrupted and not slept to its
    // end.
    EXPECT_LT(clock.elapsed(), ReadBaseThread::PollInterval);
}

TEST_F(ReadBaseTest, OtherCardIsWatchedThroughTheVendorFind)
{
    SimReader reader("port = 1001\nvendor = yes\n");
    ASSERT_EQ(reader.put("kind = other\ndata = 01 AB\n"), 0);
    ASSERT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    ReaderPort = Usb;
    // Kind 1 is checked by a vendor find, which needs no selected card, so the port only has to be
    // open.
    CardKind = 1;
    EXPECT_TRUE(ReadBaseThread::CardStillPresent());
    ASSERT_EQ(reader.remove(), 0);
    EXPECT_FALSE(ReadBaseThread::CardStillPresent());

    CardKind = 0; // no card kind: nothing to watch
    // A card does lie on the reader, so the false answer comes from the kind alone.
    ASSERT_EQ(reader.put("kind = other\ndata = 01 AB\n"), 0);
    EXPECT_FALSE(ReadBaseThread::CardStillPresent());
}

} // namespace
