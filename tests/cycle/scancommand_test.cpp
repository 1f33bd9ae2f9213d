// The scan command on the real main window with a recognition library that
// answers from files: choice, recognition, review, display and storage, and
// every failure on the way.
#include "cyclefixture.h"

#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Idcardselform.h"
#include "reading/Libraries.h"
#include "reading/Mainform.h"
#include "reading/Scanidform.h"
#include "gbk_qt.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <deque>
#include <functional>

namespace {

using testsupport::CycleConfig;

// Answers the modal dialogs as they come up, one handler each.
class ModalScript {
public:
    // The polling reaches a dialog because a modal dialog runs an event loop of its own while the
    // command that opened it is still blocked. The script therefore has to exist before that
    // command is called, and its handlers have to stand in the order in which the dialogs come.
    explicit ModalScript(std::deque<std::function<void(QWidget*)>> handlers) : handlers_(std::move(handlers))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // One dialog stays active over many ticks, and last_ keeps it from using up a second
            // handler. Once the handlers have run out, a further dialog gets no answer here and
            // keeps its command blocked.
            if (!modal || modal == last_ || handlers_.empty())
                return;
            last_ = modal;
            auto handler = std::move(handlers_.front());
            // Removed before the call, so done() already counts this handler as used while it is
            // still working.
            handlers_.pop_front();
            handler(modal);
        });
        timer_.start(10);
    }
    ~ModalScript() { timer_.stop(); }
    // Tells that each handler met a dialog, not that the dialog accepted what the handler did.
    bool done() const { return handlers_.empty(); }

private:
    std::deque<std::function<void(QWidget*)>> handlers_;
    QTimer timer_;
    // Compared by address and never dereferenced, so it may outlive the dialog it pointed to.
    QWidget* last_ = nullptr;
};

// Works on the global form and ignores the widget passed in, so it belongs at the step where the
// choice dialog is due. For type 2 the three buttons are set to false, true, false.
std::function<void(QWidget*)> choose(int type)
{
    return [type](QWidget*) {
        IdCardSelForm->RadioButton1->setChecked(type == 1);
        IdCardSelForm->RadioButton2->setChecked(type == 2);
        IdCardSelForm->RadioButton3->setChecked(type == 3);
        IdCardSelForm->OKBtn->click();
    };
}
// Acts on whichever dialog is up. The cast is unchecked, so the modal widget has to be a QDialog.
std::function<void(QWidget*)> cancel() { return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }; }
// The edit runs before OK is pressed, with the recognised text already in the fields, so it serves
// for checks as well as for corrections. OK is pressed once: a form that refuses it stays open.
std::function<void(QWidget*)> review(std::function<void(TScanIdForm&)> edit = {})
{
    return [edit](QWidget*) {
        if (edit)
            edit(*ScanIdForm);
        ScanIdForm->OKBtn->click();
    };
}

struct Block {
    // Zero bytes throughout, so a slot that is never set reads as empty and a shorter text ends at
    // a zero.
    QByteArray bytes = QByteArray(RecogTextBlockSize, '\0');
    Block& set(RecogTextSlot slot, const char* utf8)
    {
        // Slot offsets count GBK bytes, so the text is encoded first: "张三" takes four bytes here,
        // against six in UTF-8.
        const QByteArray text = gbk::encode(QString::fromUtf8(utf8));
        // As many bytes are replaced as are put in, which keeps the block's length and the later
        // slots in place. The slot's length is not checked, and a text shorter than the one
        // already there leaves the old tail behind it.
        bytes.replace(slot.offset, text.size(), text);
        return *this;
    }
};

Block firstGenerationCard()
{
    Block b;
    b.set(RecogName, "张三").set(RecogSex, "男").set(RecogNation, "汉族").set(RecogBirth, "1980年5月7日");
    b.set(RecogAddress, "北京市东城区景山前街4号").set(RecogIssueDate, "1996年2月29日").set(RecogValidity, "10年");
    // The number passes its check: the weighted sum of the first 17 digits is 166, the remainder
    // by 11 is 1, and that calls for a final 0.
    b.set(RecogNumber, "110101198005070010").set(RecogDocCode, "IDCARD");
    return b;
}

// The main window in scanning mode with its two scan forms, whichever
// library the program folder holds.
class ScanFixture : public testsupport::CycleTest {
protected:
    // The forms, the library and ProgramType are global and would carry over into the next test,
    // so the pointers are cleared and the mode is put back to 0. Deleting a null form is harmless,
    // which covers a test that ended before createForms.
    void TearDown() override
    {
        delete IdCardSelForm;
        IdCardSelForm = nullptr;
        delete ScanIdForm;
        ScanIdForm = nullptr;
        FreeRecogLibrary();
        ProgramType = 0;
        CycleTest::TearDown();
    }
    // The mode is set before the window is created. A library the test wants has to be in the
    // program folder by now as well, since the first attempt to load it is made at start-up.
    void createForms(const CycleConfig& config = {})
    {
        ProgramType = 1;
        create(config);
        IdCardSelForm = new TIdCardSelForm;
        ScanIdForm = new TScanIdForm;
    }
    // ScanIdButtonClick returns only when its dialogs are through, so the script on the stack
    // covers the whole command. Steps left over mean that the command ended early, for instance a
    // review that never came.
    void scan(std::deque<std::function<void(QWidget*)>> steps)
    {
        ModalScript script(std::move(steps));
        form().ScanIdButtonClick();
        EXPECT_TRUE(script.done()) << "a dialog was expected but did not come";
    }
};

class ScanCommand : public ScanFixture {
protected:
    void SetUp() override
    {
        // Tells the fake library where its answers lie and where it logs its calls.
        qputenv("FAKE_SCAN_DIR", QFile::encodeName(fake_.path()));
        QImage page(600, 380, QImage::Format_RGB888);
        page.fill(Qt::lightGray);
        ASSERT_TRUE(page.save(fake_.file(QStringLiteral("page.bmp")), "BMP"));
        // Deliberately not 102 by 126, so that the size of the stored photo shows the portrait was
        // scaled.
        QImage head(180, 220, QImage::Format_RGB888);
        head.fill(Qt::darkCyan);
        ASSERT_TRUE(head.save(fake_.file(QStringLiteral("head.bmp")), "BMP"));
        answer(firstGenerationCard());
    }

    // Overwrites the previous answer, so a test can change it between two scans on the same
    // window. Result 0 lets the recognition succeed.
    void answer(const Block& block, int result = 0) const
    {
        fake_.write(QStringLiteral("block"), block.bytes);
        fake_.write(QStringLiteral("result"), QByteArray::number(result));
    }

    // The fake goes in under the real library's file name, so the program loads it the way it
    // would load the real one.
    void createScanning(const CycleConfig& config = {}, bool withLibrary = true)
    {
        if (withLibrary)
            inst.installLibrary(QStringLiteral("libfake_scan.so"), QStringLiteral("libocrelle.so"));
        createForms(config);
    }

    // One entry per library call, in order. The log grows over the whole test, so a second scan
    // adds to the calls of the first.
    QStringList calls() const { return QString::fromUtf8(fake_.read(QStringLiteral("calls"))).split(u'\n', Qt::SkipEmptyParts); }

    testsupport::TempDir fake_;
};

TEST_F(ScanCommand, FirstGenerationCardIsReviewedShownAndStored)
{
    createScanning();
    scan({choose(1), review()});
    TMainForm& f = form();
    EXPECT_EQ(f.DocumentType, 1);
    EXPECT_EQ(f.PauseState, 1);
    // In scan mode the search for cards in the reader rests and the read button is up.
    EXPECT_FALSE(f.FindCardTimer->isActive());
    EXPECT_FALSE(f.ReadIdButton->isChecked());
    EXPECT_EQ(f.Lname->text(), QStringLiteral("张三"));
    // The block says "汉族": the suffix is dropped for display, and the record below holds the
    // nation as number 1.
    EXPECT_EQ(f.Lnationality->text(), QStringLiteral("汉"));
    EXPECT_EQ(f.Lbirthmonth->text(), QStringLiteral("05"));
    EXPECT_EQ(f.Lbirthday->text(), QStringLiteral("07"));
    // Ten years from 29 February 1996 would end on 29 February 2006, a day that does not exist, so
    // the period ends on the 28th.
    EXPECT_EQ(f.Lexpire->text(), QStringLiteral("1996.02.29-2006.02.28"));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("公民身份号码"));
    EXPECT_EQ(f.Lagency->text(), QStringLiteral(" "));
    ASSERT_TRUE(f.Card);
    EXPECT_EQ(f.Card->Nationality, 1);
    EXPECT_EQ(f.Card->BirthMonth, 5);
    EXPECT_EQ(f.Card->ExpireBegin, 19960229);
    EXPECT_EQ(f.Card->ExpireEnd, 20060228);
    EXPECT_GT(f.Card->PhotoSize, 0);
    // Expired long ago: red and blinking.
    EXPECT_TRUE(f.Expired);
    EXPECT_TRUE(f.BlinkTimer->isActive());
    const QImage photo(inst.file(QStringLiteral("photo.bmp")));
    EXPECT_EQ(photo.size(), QSize(102, 126));

    const QString folder = inst.folder();
    // The single arg() fills both %1 marks. The folder has to end in a separator for these to be
    // file paths.
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("LoadIdcardLibrary"),
                                    QStringLiteral("RecogIdcardExALL %1ID01.bmp 1 63 %1photo_temp.bmp 0 3").arg(folder)}));

    ASSERT_TRUE(f.AutoSaveTimer->isActive());
    // Called directly instead of waiting for the timer, which was just seen to be running.
    f.AutoSaveIdCard();
    EXPECT_EQ(tip(), QStringLiteral("保存成功，请重新放卡!"));
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 证件类型 FROM KvoOTable")).toInt(), 1);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 民族 FROM KvoOTable")).toInt(), 1);
    // A scanned document goes to KvoOTable; the other table stays empty.
    EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 0);
    EXPECT_EQ(countKvo(QStringLiteral("ReadingODate")), 1);
}

TEST_F(ScanCommand, DrivingPermitAndPassport)
{
    createScanning();
    // Nation, issue date and validity are left empty and the birth has no day. The record then
    // holds nation 99, day 0 and 0 for both ends of the period.
    Block permit;
    permit.set(RecogName, "李四").set(RecogSex, "女").set(RecogBirth, "1975年11月").set(RecogAddress, "上海市");
    permit.set(RecogNumber, "310101197511020027");
    answer(permit);
    scan({choose(2), review([](TScanIdForm& r) {
              EXPECT_TRUE(r.Lnationality->isHidden());
              EXPECT_TRUE(r.Lexpire->isHidden());
              EXPECT_EQ(r.Label5->text(), QStringLiteral("证件号码"));
          })});
    TMainForm& f = form();
    EXPECT_EQ(f.DocumentType, 2);
    EXPECT_EQ(f.Lexpire->text(), QStringLiteral(" "));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("公民身份号码"));
    ASSERT_TRUE(f.Card);
    EXPECT_EQ(f.Card->BirthDay, 0);
    EXPECT_EQ(f.Card->Nationality, 99);
    EXPECT_EQ(f.Card->ExpireBegin, 0);
    EXPECT_EQ(f.Card->ExpireEnd, 0);
    // Saved before the next scan replaces the card, so that both rows can be counted at the end.
    f.AutoSaveIdCard();

    Block passport;
    passport.set(RecogName, "WANG WU").set(RecogSex, "男").set(RecogBirth, "1990年1月2日").set(RecogAddress, "CHN");
    // For a passport the issue date slot carries the date of expiry: it is shown alone, without a
    // beginning, and becomes ExpireEnd. The year 2090 keeps the document from counting as expired.
    passport.set(RecogIssueDate, "2090年6月30日").set(RecogNumber, "E12345678");
    answer(passport);
    scan({choose(3), review([](TScanIdForm& r) { EXPECT_EQ(r.Label12->text(), QStringLiteral("有效日期")); })});
    EXPECT_EQ(f.DocumentType, 3);
    EXPECT_EQ(f.Lexpire->text(), QStringLiteral("2090.06.30"));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("证件号码"));
    ASSERT_TRUE(f.Card);
    EXPECT_EQ(f.Card->ExpireEnd, 20900630);
    EXPECT_FALSE(f.Expired);
    f.AutoSaveIdCard();
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM KvoOTable WHERE 证件类型 = 2")).toInt(), 1);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM KvoOTable WHERE 证件类型 = 3")).toInt(), 1);
    const QStringList c = calls();
    // One load and two recognitions: the second scan uses the library already loaded. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ(c.size(), 3);
    EXPECT_TRUE(c[1].startsWith(QStringLiteral("RecogDPALL ")));
    EXPECT_TRUE(c[2].startsWith(QStringLiteral("RecogPassPortALL ")));
}

// A read the review refuses stays in the review until the operator corrects
// it: a nation it does not know, and a number whose check character fails
// (the read lost or changed a digit).
TEST_F(ScanCommand, ReviewRefusesUntilCorrected)
{
    struct Case {
        RecogTextSlot slot;
        const char* read;
        // Points to the review field that the case corrects, so one handler can serve both cases.
        QLineEdit* TScanIdForm::*edit;
        const char* corrected;
        const char* message;
    } cases[] = {
        {RecogNation, "汉人", &TScanIdForm::Lnationality, "汉族", "民族不符"},
        {RecogNumber, "110101198005070011", &TScanIdForm::Lidcode, "110101198005070010", "公民身份证号码不正确"},
    };
    createScanning();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.requests.clear();
        Block b = firstGenerationCard();
        // Written over the good text. Both wrong texts are exactly as long as the right ones, so
        // nothing of the old text is left behind them.
        b.set(c.slot, c.read);
        answer(b);
        int seen = 0;
        // Both attempts sit in one handler: the refused form stays the same modal widget, and
        // ModalScript would not call a second handler for it.
        scan({choose(1), [&](QWidget*) {
                  ScanIdForm->OKBtn->click();
                  // Counted between the two clicks: one message now and still one at the end means
                  // that the first click was refused and the second accepted.
                  seen = int(dialogs.requests.size());
                  (ScanIdForm->*c.edit)->setText(QString::fromUtf8(c.corrected));
                  ScanIdForm->OKBtn->click();
              }});
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(form().Lname->text(), QStringLiteral("张三"));
        ASSERT_TRUE(form().Card);
        // The record takes the text as corrected in the review, not as the library read it.
        EXPECT_EQ(form().Card->IdCodeText(), QStringLiteral("110101198005070010"));
    }
}

// Each scan has a single step, because a failed recognition must not open the review. The chosen
// type and the pause remain, so the window is still in scan mode afterwards.
TEST_F(ScanCommand, FailuresLeaveScanModeWithoutACard)
{
    struct Case {
        int result;
        const char* tip;
    } cases[] = {{4, "扫描已没有在线！"}, {3, "扫描识别失败！"}, {1, "扫描识别失败！"}, {5, "扫描失败"}};
    createScanning();
    for (const Case& c : cases) {
        // The block itself is good, so the result code alone causes the failure.
        answer(firstGenerationCard(), c.result);
        scan({choose(1)});
        EXPECT_EQ(tip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(form().DocumentType, 1);
        EXPECT_FALSE(form().Card);
        EXPECT_EQ(form().PauseState, 1);
    }
    // A page that cannot be loaded.
    answer(firstGenerationCard());
    // Both the fake's page and the copy in the program folder go; otherwise an image left by an
    // earlier scan could still be loaded.
    QFile::remove(fake_.file(QStringLiteral("page.bmp")));
    QFile::remove(inst.file(QStringLiteral("ID01.bmp")));
    scan({choose(1)});
    EXPECT_EQ(tip(), QStringLiteral("扫描失败"));
}

TEST_F(ScanCommand, CancelledChoiceAndTheReadButton)
{
    createScanning();
    scan({cancel()});
    TMainForm& f = form();
    // The mode has changed although the choice was cancelled: the type is 1 and the read button is
    // up. The log shows that no recognition was started.
    EXPECT_EQ(f.DocumentType, 1);
    EXPECT_EQ(f.Lname->text(), QString());
    EXPECT_FALSE(f.ReadIdButton->isChecked());
    EXPECT_EQ(calls(), QStringList{QStringLiteral("LoadIdcardLibrary")});

    // The way back to card reading: the type and the pause return to 0 and the search timer runs
    // again.
    f.ReadIdButton->click();
    EXPECT_EQ(f.DocumentType, 0);
    EXPECT_EQ(f.PauseState, 0);
    EXPECT_TRUE(f.FindCardTimer->isActive());
    EXPECT_TRUE(f.ReadIdButton->isChecked());
    // Pressed again in card-reading mode it stays down and does nothing.
    f.ReadIdButton->click();
    EXPECT_TRUE(f.ReadIdButton->isChecked());
    EXPECT_EQ(f.DocumentType, 0);
}

TEST_F(ScanCommand, ScannerThatIsNotThere)
{
    // No library: nothing changes, the cycle goes on.
    createScanning({}, false);
    // Started by hand so that the test can see the failed command leave it running.
    form().FindCardTimer->start();
    dialogs.requests.clear();
    form().ScanIdButtonClick();
    EXPECT_EQ(tip(), QStringLiteral("扫描仪加载失败"));
    EXPECT_EQ(form().PauseState, 0);
    EXPECT_TRUE(form().FindCardTimer->isActive());
}

TEST_F(ScanCommand, SetUpTriedAgainUntilItSucceeds)
{
    // Written before the window is created, since start-up already makes the first attempt.
    fake_.write(QStringLiteral("load"), "2");
    createScanning();
    EXPECT_FALSE(form().ScannerReady);
    form().ScanIdButtonClick();
    EXPECT_EQ(tip(), QStringLiteral("扫描仪加载失败"));
    EXPECT_EQ(form().PauseState, 0);
    fake_.write(QStringLiteral("load"), "0");
    scan({cancel()});
    EXPECT_TRUE(form().ScannerReady);
    // With the scanner ready this command loads nothing more, which is why the count below stays
    // at 3.
    scan({cancel()});
    EXPECT_EQ(calls().count(QStringLiteral("LoadIdcardLibrary")), 3); // start-up, the failed retry, the good one
}

TEST_F(ScanCommand, MissingPortraitIsReportedAndTheDocumentStillShown)
{
    createScanning();
    QFile::remove(fake_.file(QStringLiteral("head.bmp")));
    QFile::remove(inst.file(QStringLiteral("photo_temp.bmp")));
    scan({choose(1), review()});
    // The missing portrait costs a message but not the document: the card is kept with a photo
    // size of 0 and is still due for saving.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("加载图象失败!")});
    EXPECT_EQ(dialogs.requests.back().icon, dialogs::Icon::Error);
    ASSERT_TRUE(form().Card);
    EXPECT_EQ(form().Card->PhotoSize, 0);
    EXPECT_TRUE(form().AutoSaveTimer->isActive());
}

TEST_F(ScanCommand, SameNumberWithinTheIntervalIsNotSavedAgain)
{
    CycleConfig config;
    config.saveInterval = 10;
    createScanning(config);
    scan({choose(1), review()});
    // Stores the first row, which makes the next scan a repeat. The repeat is shown as read but
    // its save timer does not start, so one row remains.
    form().AutoSaveIdCard();
    scan({choose(1), review()});
    EXPECT_FALSE(form().AutoSaveTimer->isActive());
    EXPECT_EQ(tip(), QStringLiteral("读证成功，请重新放证"));
    EXPECT_EQ(countKvo(QStringLiteral("KvoOTable")), 1);
}

// The same command on the real recognition library, its template file and
// province list in the program folder, scanning from SANE's pnm device.
// Only what the library reads from generated pages can be compared: the
// fake's fixed holders are not printable by the generator.
class ScanCommandRealLibrary : public ScanFixture {
protected:
    void SetUp() override
    {
        for (const char* file : {"libocrelle.so", "ocrelle-templates.bin", "ProvName.txt"})
            inst.installLibrary(QString::fromLatin1(file), QString::fromLatin1(file));
        QDir().mkpath(work_.file(QStringLiteral("sane")));
        // SANE loads the backends listed in this file, so with pnm alone no scanner attached to
        // the machine can interfere.
        work_.write(QStringLiteral("sane/dll.conf"), "pnm\n");
        saneConfig_ = qgetenv("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(work_.file(QStringLiteral("sane"))));
        qputenv("OCRELLE_SCANNER", "pnm:0");
        qputenv("OCRELLE_SCANNER_OPTIONS", "filename=" + QFile::encodeName(input()));
    }
    void TearDown() override
    {
        // The base frees the library first, while the environment it was loaded with is still in
        // place.
        ScanFixture::TearDown();
        qputenv("SANE_CONFIG_DIR", saneConfig_);
        qunsetenv("OCRELLE_SCANNER");
        qunsetenv("OCRELLE_SCANNER_OPTIONS");
    }
    QString input() const { return work_.file(QStringLiteral("page.ppm")); }
    // A generated page on the device; its expected text-block slots.
    QJsonObject generate(const char* type, uint32_t seed) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(testsupport::binDir() + QStringLiteral("/ocrelle-docgen"),
                {QString::fromLatin1(type), QString::number(seed), input(), QStringLiteral("--noise"), QStringLiteral("2")});
        // EXPECT rather than ASSERT, because googletest allows ASSERT only in functions returning
        // void. If the generator fails, the caller gets an empty or incomplete object.
        EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
        return QJsonDocument::fromJson(work_.read(QStringLiteral("page.ppm.json"))).object()[u"slots"].toObject();
    }
    testsupport::TempDir work_;
    QByteArray saneConfig_;
};

TEST_F(ScanCommandRealLibrary, FirstGenerationCardIsReviewedShownAndStored)
{
    // The seed fixes the page, and the literal dates below belong to seed 8; another seed needs
    // other dates.
    const QJsonObject expected = generate("first-generation", 8);
    createForms();
    ASSERT_TRUE(form().ScannerReady);
    scan({choose(1), review([&](TScanIdForm& r) {
              EXPECT_EQ(r.Lname->text(), expected[u"Name"].toString());
              EXPECT_EQ(r.Lnationality->text(), expected[u"Nation"].toString());
              EXPECT_EQ(r.Laddress->text(), expected[u"Address"].toString());
              EXPECT_EQ(r.Lidcode->text(), expected[u"Number"].toString());
              // The review holds year, month and day without padding, 1984, 2 and 7, while the
              // main window shows 1984.02.07. The validity is likewise the bare number, and 20
              // years lead to 2004.02.07.
              EXPECT_EQ(r.Lsignyear->text() + r.Lsignmonth->text() + r.Lsignday->text(), QStringLiteral("198427"));
              EXPECT_EQ(r.Lexpire->text(), QStringLiteral("20"));
          })});
    TMainForm& f = form();
    EXPECT_EQ(f.DocumentType, 1);
    EXPECT_EQ(f.Lbirthmonth->text(), QStringLiteral("04"));
    EXPECT_EQ(f.Lbirthday->text(), QStringLiteral("23"));
    EXPECT_EQ(f.Lexpire->text(), QStringLiteral("1984.02.07-2004.02.07"));
    ASSERT_TRUE(f.Card);
    EXPECT_EQ(f.Card->ExpireEnd, 20040207);
    EXPECT_GT(f.Card->PhotoSize, 0);
    EXPECT_TRUE(f.Expired);
    EXPECT_EQ(QImage(inst.file(QStringLiteral("photo.bmp"))).size(), QSize(102, 126));
    // BM is the signature at the start of a BMP file.
    EXPECT_TRUE(inst.dir().read(QStringLiteral("ID01.bmp")).startsWith("BM"));
    EXPECT_TRUE(inst.dir().read(QStringLiteral("photo_temp.bmp")).startsWith("BM"));
    // The result file holds the fields the block gave.
    EXPECT_TRUE(gbk::decode(inst.dir().read(QStringLiteral("ID01_result.txt"))).contains(expected[u"Number"].toString()));
    ASSERT_TRUE(f.AutoSaveTimer->isActive());
    f.AutoSaveIdCard();
    EXPECT_EQ(tip(), QStringLiteral("保存成功，请重新放卡!"));
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 证件类型 FROM KvoOTable")).toInt(), 1);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 公民身份号码 FROM KvoOTable")).toString(), expected[u"Number"].toString());
}

TEST_F(ScanCommandRealLibrary, PageWithoutACardIsRefused)
{
    createForms();
    ASSERT_TRUE(form().ScannerReady);
    // An even grey page with nothing to recognise. It is written after the window is created: the
    // scanner counts as ready before there is a page.
    QImage blank(1000, 700, QImage::Format_RGB888);
    blank.fill(QColor(200, 200, 200));
    ASSERT_TRUE(blank.save(input(), "PPM"));
    scan({choose(1)});
    EXPECT_EQ(tip(), QStringLiteral("扫描识别失败！"));
    EXPECT_FALSE(form().Card);
    EXPECT_EQ(form().PauseState, 1);
}

} // namespace
