// Saving the card on display: automatically and by hand, the record limit,
// the saved-ID rule and the JPEG exports.
#include "cyclefixture.h"

#include "reading/Cidcard.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"
#include "reading/Mainform.h"
#include "settings/Setdlg.h"
#include "jpeg.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

using testsupport::cardText;
using testsupport::CycleTest;

namespace {

// The number the tests expect from a card made by cardText() without a number of its own; it also
// forms the export file names.
const QString Id = QStringLiteral("110101198503071235");

class SaveCard : public CycleTest {
protected:
    // Reads the card and runs the automatic save it asks for.
    void readAndSave()
    {
        // Does nothing beyond the read when the read did not start the save timer, so callers
        // check the row count to see whether a save took place.
        readCard();
        if (form().AutoSaveTimer->isActive())
            form().AutoSaveIdCard();
    }
    // Waits for the watcher to end so that the next card is laid only after the removal was
    // noticed. A failed assertion here leaves this helper, not the calling test.
    void takeAway()
    {
        ASSERT_EQ(reader.remove(), 0);
        ASSERT_TRUE(waitForWatcher());
    }
};

TEST_F(SaveCard, AutomaticSaveStoresTheRecordWithItsDayAndRemembersTheId)
{
    create({.saveInterval = 5});
    ASSERT_EQ(reader.put(cardText({{QStringLiteral("newaddress"), QStringLiteral("北京市朝阳区1号")}})), 0);
    // Taken before the read, so the later check is on the increase and not on an absolute count.
    const int before = form().RecordCount;
    readCard();
    ASSERT_TRUE(form().AutoSaveTimer->isActive());
    form().AutoSaveIdCard();
    EXPECT_FALSE(form().AutoSaveTimer->isActive());
    EXPECT_TRUE(form().BrowseButton->isEnabled() && form().SetButton->isEnabled() && form().ExitButton->isEnabled());
    EXPECT_EQ(tip(), QStringLiteral("保存成功，请重新放卡!"));
    EXPECT_FALSE(tipIsRed());
    EXPECT_EQ(form().RecordCount, before + 1);
    EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 1);
    EXPECT_EQ(countKvo(QStringLiteral("ReadingDate")), 1);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 公民身份号码 FROM KvoTable")).toString(), Id);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 追加地址1 FROM KvoTable")).toString(), QStringLiteral("北京市朝阳区1号"));
    EXPECT_FALSE(jpeg::decode(inst.queryKvo(QStringLiteral("SELECT Photo FROM KvoTable")).toByteArray()).isNull());
    // Asserted, not just expected, because the next line indexes the first node.
    ASSERT_EQ(form().SavedIdList.Nodes().size(), 1u);
    EXPECT_EQ(form().SavedIdList.Nodes()[0].IdCode, Id.toStdString());

    // Laid again within the interval: shown, not saved again.
    takeAway();
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    EXPECT_FALSE(form().AutoSaveTimer->isActive());
    EXPECT_EQ(tip(), QStringLiteral("读卡成功，请重新放卡"));
    EXPECT_TRUE(form().BrowseButton->isEnabled());
    EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 1);

    // Saved longer ago than the interval: saved again, and the node takes the new time.
    takeAway();
    // With an interval of 5, 301 is one more than 5 * 60, so the remembered time lies just outside
    // the interval.
    const std::int32_t longAgo = form().SavedIdList.Nodes()[0].ReadTime - 301;
    // The temporary byte array lives until the end of the statement, so the pointer is valid for
    // the whole call.
    form().RememberSavedId(Id.toLatin1().constData(), longAgo);
    ASSERT_EQ(reader.put(cardText()), 0);
    readAndSave();
    EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 2);
    // The second save falls on the same day, so the day is not stored twice while the record is.
    EXPECT_EQ(countKvo(QStringLiteral("ReadingDate")), 1);
    EXPECT_GT(form().SavedIdList.Nodes()[0].ReadTime, longAgo);
}

TEST_F(SaveCard, ManualSaveAppliesNoInterval)
{
    // An interval of 60 would cover both saves below, so the second row shows that the manual path
    // does not look at it.
    create({.autoSave = false, .saveInterval = 60});
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    EXPECT_FALSE(form().AutoSaveTimer->isActive());
    ASSERT_TRUE(form().SaveButton->isEnabled());
    form().SaveBitBtnClick();
    EXPECT_EQ(tip(), QStringLiteral("保存成功，请重新放卡!"));
    EXPECT_FALSE(form().SaveButton->isEnabled());
    EXPECT_TRUE(form().isEnabled());
    EXPECT_TRUE(form().BrowseButton->isEnabled());
    // The handler is called directly, so the disabled button does not stop this second save.
    form().SaveBitBtnClick();
    EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 2);
    // Saving the same ID again reuses its node; the list holds one entry for two rows.
    EXPECT_EQ(form().SavedIdList.Nodes().size(), 1u);
}

TEST_F(SaveCard, RecordLimit)
{
    create({.autoSave = false});
    const QString photoFolder = inst.file(QStringLiteral("photos"));
    SetDlg->PhotoCheckBox->setChecked(true);
    SetDlg->RadioButton9->setChecked(true);
    SetDlg->PhotoDirectorySNEdit->setText(photoFolder);
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    // Sets the counter in memory instead of storing that many rows. From 199999 one save is still
    // accepted and makes 200000; the next is refused, and the table holds just the one row.
    form().RecordCount = 199999;
    form().SaveBitBtnClick();
    EXPECT_EQ(form().RecordCount, 200000);
    EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 1);
    // Removes the first save's export, so the file found at the end can only come from the refused
    // save.
    QFile::remove(photoFolder + u'/' + Id + QStringLiteral(".jpg"));

    form().SaveBitBtnClick();
    EXPECT_EQ(tip(), QStringLiteral("记录数超过上限，不保存"));
    EXPECT_EQ(form().RecordCount, 200000);
    EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 1);
    // The exports are written all the same.
    EXPECT_TRUE(QFile::exists(photoFolder + u'/' + Id + QStringLiteral(".jpg")));
}

TEST_F(SaveCard, StatusTextsOfStoredAndFailedSaves)
{
    struct Case {
        int documentType;
        bool listed;
        bool fails;
        const char* tip;
        bool red;
    };
    // The failing cases stand last because the table dropped for them is not restored. The texts
    // differ in punctuation as well: type 3 has a half-width exclamation mark after the first
    // words where type 0 has a full-width one.
    const Case cases[] = {
        {0, false, false, "保存成功，请重新放卡!", false},
        {0, true, false, "保存成功！此证在核查名单内！", true},
        {3, true, false, "保存成功!此证在核查名单内！", true},
        {1, false, false, "保存成功，请重新放卡!", false},
        {0, false, true, "保存到数据库失败!", false},
        {0, true, true, "保存失败!此证在核查名单内！", true},
    };
    create({.autoSave = false});
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    bool dropped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        form().DocumentType = c.documentType;
        form().Card->InWatchList = c.listed ? 1 : 0;
        // Without this table the save fails. It is dropped once only, since a second DROP would
        // find no table.
        if (c.fails && !dropped) {
            inst.execKvo(QStringLiteral("DROP TABLE ReadingDate"));
            dropped = true;
        }
        const int count = form().RecordCount;
        const std::size_t nodes = form().SavedIdList.Nodes().size();
        form().SaveBitBtnClick();
        EXPECT_EQ(tip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(tipIsRed(), c.red);
        EXPECT_EQ(form().RecordCount, count + (c.fails ? 0 : 1));
        if (c.fails) {
            // A failed save must not remember the ID, or a later automatic save of that card could
            // be held back.
            EXPECT_EQ(form().SavedIdList.Nodes().size(), nodes);
        }
    }
    // Of the four saves that succeed, two have a document type other than 0, the cases with 3 and
    // 1, and these account for the two rows.
    EXPECT_EQ(countKvo(QStringLiteral("KvoOTable")), 2);
}

TEST_F(SaveCard, PhotoExports)
{
    create({.autoSave = false});
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    SetDlg->PhotoCheckBox->setChecked(true);

    SetDlg->RadioButton8->setChecked(true);
    const QString one = inst.file(QStringLiteral("last/photo.jpg"));
    // The blanks around the path must be trimmed before use, as the file is then looked for
    // without them.
    SetDlg->PhotoDirectoryEdit->setText(QStringLiteral(" ") + one + QStringLiteral(" "));
    form().SaveBitBtnClick();
    EXPECT_EQ(tip(), QStringLiteral("保存成功，请重新放卡!"));
    EXPECT_EQ(jpeg::decodeFile(one).size(), QSize(102, 126));

    // Any file name the user typed is used as it stands.
    const QString named = inst.file(QStringLiteral("last/photo.bmp.txt"));
    SetDlg->PhotoDirectoryEdit->setText(named);
    form().SaveBitBtnClick();
    EXPECT_EQ(tip(), QStringLiteral("保存成功，请重新放卡!"));
    EXPECT_EQ(jpeg::decodeFile(named).size(), QSize(102, 126));

    // Never through a link, nor into a folder or a pipe.
    const QString target = inst.dir().write(QStringLiteral("target.jpg"), "keep");
    ASSERT_TRUE(QFile::link(target, inst.file(QStringLiteral("link.jpg"))));
    const QString fifo = inst.file(QStringLiteral("pipe.jpg"));
    // A plain open of a pipe for writing waits for a reader, and there is none here, so the export
    // has to refuse it before such an open or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The folder "last" exists by now because the exports above wrote into it; this loop depends
    // on that order.
    for (const QString& refused : {inst.file(QStringLiteral("link.jpg")), inst.file(QStringLiteral("last")), fifo}) {
        SetDlg->PhotoDirectoryEdit->setText(refused);
        form().SaveBitBtnClick();
        EXPECT_EQ(tip(), QStringLiteral("照片信息图片保存失败!"));
    }
    // The unchanged content shows that the link was not followed.
    EXPECT_EQ(inst.dir().read(QStringLiteral("target.jpg")), QByteArray("keep"));

    SetDlg->RadioButton9->setChecked(true);
    // Here the folder ends in a slash, in the record limit test it does not; both forms must lead
    // to the same kind of path.
    SetDlg->PhotoDirectorySNEdit->setText(inst.file(QStringLiteral("sn")) + u'/');
    form().SaveBitBtnClick();
    EXPECT_FALSE(jpeg::decodeFile(inst.file(QStringLiteral("sn/")) + Id + QStringLiteral(".jpg")).isNull());

    // A number without a letter or digit names no file.
    form().Lidcode->setText(QStringLiteral("../"));
    form().SaveBitBtnClick();
    EXPECT_EQ(tip(), QStringLiteral("照片信息图片保存失败!"));
}

TEST_F(SaveCard, ScannedPageExport)
{
    create({.autoSave = false});
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    QImage page(400, 250, QImage::Format_RGB32);
    page.fill(Qt::gray);
    // This bitmap in the installation folder is the source of the export, so the JPEG must come
    // out at the same 400 by 250.
    ASSERT_TRUE(page.save(inst.file(QStringLiteral("ID01.bmp"))));
    form().DocumentType = 1;
    SetDlg->IDCheckBox->setChecked(true);
    SetDlg->CompressQualityTrackBar->setValue(60);
    const QString folder = inst.file(QStringLiteral("pages"));
    SetDlg->DirectoryEdit->setText(folder);
    // The page's folder is not created for it.
    form().SaveBitBtnClick();
    EXPECT_EQ(tip(), QStringLiteral("证件信息图片保存失败!"));
    // With the folder in place the same click succeeds, which pins the earlier failure on the
    // missing folder alone.
    ASSERT_TRUE(QDir().mkdir(folder));
    form().SaveBitBtnClick();
    EXPECT_EQ(tip(), QStringLiteral("保存成功，请重新放卡!"));
    EXPECT_EQ(jpeg::decodeFile(folder + u'/' + Id + QStringLiteral("all.jpg")).size(), QSize(400, 250));
}

TEST_F(SaveCard, NothingOnDisplaySavesNothing)
{
    create({.autoSave = false});
    form().SaveBitBtnClick();
    // Called directly, since no read has started the timer. Both save paths must return without a
    // row and leave the window and its buttons usable.
    form().AutoSaveIdCard();
    EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 0);
    EXPECT_TRUE(form().isEnabled());
    EXPECT_TRUE(form().BrowseButton->isEnabled() && form().SetButton->isEnabled() && form().ExitButton->isEnabled());
}

} // namespace
