// The road from the main window into the history window and back: the card
// cycle paused while browsing, running again after the return, and the
// record count taken afresh.
#include "cyclefixture.h"
#include "historyfixture.h"
#include "simreader.h"

#include "history/History.h"
#include "listing/Iddetaildlg.h"
#include "reading/Aboutform.h"
#include "reading/Forms.h"
#include "reading/Mainform.h"

#include <QTimer>

using namespace testsupport;

namespace {

class BrowseRoadTest : public CycleTest {
protected:
    void SetUp() override
    {
        create();
        IDDetailDlg = new TIDDetailDlg;
        ToForm = new TToForm;
        HistoryForm = new THistoryForm;
    }
    void TearDown() override
    {
        delete HistoryForm;
        HistoryForm = nullptr;
        delete ToForm;
        ToForm = nullptr;
        delete IDDetailDlg;
        IDDetailDlg = nullptr;
        CycleTest::TearDown();
    }
    void store(const QString& table, int n)
    {
        for (int i = 0; i < n; ++i)
            inst.execKvo(QStringLiteral("INSERT INTO %1(读证时间,姓名) VALUES('2024-05-06 10:00:%2','甲')").arg(table).arg(i, 2, 10, QChar(u'0')));
    }
};

TEST_F(BrowseRoadTest, BrowsingPausesTheCycleAndReturningResumesItWithAFreshCount)
{
    form().show();
    form().BrowseButtonClick();
    EXPECT_EQ(form().PauseState, 1);
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(form().FindCardTimer->isActive());
    ASSERT_TRUE(HistoryForm->isVisible());
    EXPECT_EQ(HistoryForm->ListMode, ModeRecords);
    EXPECT_FALSE(HistoryForm->SearchPanel->isVisible());
    EXPECT_EQ(HistoryForm->StatusText(), QStringLiteral("证件记录"));

    store(QStringLiteral("KvoTable"), 3);
    store(QStringLiteral("KvoOTable"), 2);
    HistoryForm->ReturnToolButtonClick();
    EXPECT_FALSE(HistoryForm->isVisible());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().PauseState, 0);
    EXPECT_TRUE(form().FindCardTimer->isActive());
    EXPECT_EQ(tip(), QStringLiteral("请放卡..."));
    EXPECT_EQ(form().RecordCount, 5);

    // A second browse with the group open already lays the list out again.
    form().BrowseButtonClick();
    EXPECT_TRUE(HistoryForm->isVisible());
    EXPECT_EQ(HistoryForm->FileTree->topLevelItemCount(), 0);
    // The card cycle runs again after a card is read.
    HistoryForm->close();
    EXPECT_FALSE(HistoryForm->isVisible());
    EXPECT_EQ(form().PauseState, 0);
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    EXPECT_NE(tip(), QStringLiteral("请放卡..."));
    EXPECT_TRUE(form().Card != nullptr);
}

TEST_F(BrowseRoadTest, InScanModeTheReturnOnlyShowsTheMainWindow)
{
    form().show();
    form().BrowseButtonClick();
    // Scan mode: the read button stands up.
    form().ReadIdButton->setChecked(false);
    ASSERT_FALSE(form().ReadIdButton->isChecked());
    HistoryForm->NExitClick();
    EXPECT_FALSE(HistoryForm->isVisible());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().PauseState, 1);
    EXPECT_FALSE(form().FindCardTimer->isActive());
}

TEST_F(BrowseRoadTest, TheAboutCommandShowsTheAboutBox)
{
    form().BrowseButtonClick();
    HistoryForm->A3->trigger();
    EXPECT_TRUE(ToForm->isVisible());
    ToForm->hide();
}

} // namespace
