// The program's forms as the display draws them: every control lies inside
// its frame with a margin, no two controls cover each other, each text fits
// its control, and the windows open centred on the screen. With
// QUILLOR_SCREENSHOTS naming a folder each form is saved there to look at.
#include "installation.h"

#include "dialogs.h"
#include "formcheck.h"
#include "listing/Cardbackform.h"
#include "listing/Codeform.h"
#include "listing/Customsetdlg.h"
#include "listing/Iddetaildlg.h"
#include "listing/Previewform.h"
#include "listing/Toprintdlg.h"
#include "listing/Viewform.h"
#include "reading/Aboutform.h"
#include "reading/Forms.h"
#include "reading/Idcardselform.h"
#include "reading/Mainform.h"
#include "reading/Scanidform.h"
#include "settings/Custinputform.h"
#include "settings/Loginform.h"
#include "settings/Recordform.h"
#include "settings/Setdlg.h"
#include "settings/Userform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using testsupport::clippedTexts;
using testsupport::misplacedControls;
using testsupport::saveScreenshot;

namespace {

// A window opened as the program opens it, waited for until it is drawn.
void open(QWidget* form)
{
    form->show();
    form->raise();
    QApplication::processEvents();
}

QString why(const QStringList& faults) { return faults.join(u'\n'); }

// Two lines of text drawn in the label with at least 3 rows of background
// between them (rows holding no pixel of the text's colour).
bool blankRowBetweenLines(QLabel* label)
{
    const QImage image = label->grab().toImage();
    const QColor ink = label->palette().color(label->foregroundRole());
    QList<bool> inked;
    for (int y = 0; y < image.height(); ++y) {
        bool any = false;
        for (int x = 0; x < image.width() && !any; ++x) {
            const QColor c = image.pixelColor(x, y);
            any = std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 200;
        }
        inked << any;
    }
    // ink, a gap of blank rows, ink again
    const int first = int(inked.indexOf(true));
    const int gapStart = int(inked.indexOf(false, first));
    const int second = int(inked.indexOf(true, gapStart));
    return first >= 0 && gapStart > first && second > gapStart && second - gapStart >= 3;
}

class FormsDrawn : public ::testing::Test {
protected:
    void SetUp() override { CreateForms(); }
    void TearDown() override { DestroyForms(); }

    testsupport::Installation inst;
    dialogs::RecordingDialogs dialogs;
};

TEST_F(FormsDrawn, EveryControlInsideItsFrameEveryTextWholeAndCentred)
{
    inst.execKvo(QStringLiteral("INSERT INTO UserTable (UName, UPW) VALUES ('管理员', 'x')"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    MainForm->show();
    // Two lines of address, as a long one wraps.
    MainForm->Laddress->setText(QStringLiteral("北京市海淀区中关村南大街甲十八号院二十三号楼四单元五层五零二室"));
    QApplication::processEvents();
    EXPECT_EQ(why(misplacedControls(MainForm)), QString());
    EXPECT_LE((MainForm->frameGeometry().center() - screen.center()).manhattanLength(), 2);
    saveScreenshot(MainForm, QStringLiteral("mainform"));
    // The two lines stand apart: a row of background between them.
    EXPECT_TRUE(blankRowBetweenLines(MainForm->Laddress));

    // Centred where their Parts say so; the others at least wholly on the screen.
    struct Case {
        QWidget* form;
        const char* name;
        bool centred;
    };
    const Case dialogsShown[] = {
        {SetDlg, "setdlg", true},          {UserForm, "userform", false},        {LoginForm, "loginform", false},
        {RecordForm, "recordform", false}, {CustInputForm, "custinputform", false}, {CustomSetDlg, "customsetdlg", true},
        {ToPrintDlg, "toprintdlg", false}, {PreviewForm, "previewform", false}, {ViewForm, "viewform", true},
        {IDDetailDlg, "iddetaildlg", false}, {ScanIdForm, "scanidform", false}, {IdCardSelForm, "idcardselform", false},
        {ToForm, "toform", true},
    };
    for (const Case& c : dialogsShown) {
        SCOPED_TRACE(c.name);
        open(c.form);
        if (c.form == SetDlg) {
            for (int i = 0; i < SetDlg->RzPageControl1->count(); ++i) {
                SetDlg->RzPageControl1->setCurrentIndex(i);
                QApplication::processEvents();
                EXPECT_EQ(why(misplacedControls(SetDlg)), QString()) << i;
                EXPECT_EQ(why(clippedTexts(SetDlg)), QString()) << i;
                saveScreenshot(SetDlg, QStringLiteral("setdlg-%1").arg(i + 1));
            }
        }
        EXPECT_EQ(why(misplacedControls(c.form)), QString());
        EXPECT_EQ(why(clippedTexts(c.form)), QString());
        const QRect placed = c.form->frameGeometry();
        if (c.centred)
            EXPECT_LE((placed.center() - screen.center()).manhattanLength(), 2) << placed.x() << "," << placed.y();
        else
            EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        saveScreenshot(c.form, QString::fromLatin1(c.name));
        c.form->hide();
    }

    // Passwords are hidden behind stars.
    for (QLineEdit* box : {UserForm->PWEdit, UserForm->PW2Edit, LoginForm->Edit2}) {
        box->setText(QStringLiteral("pw1"));
        EXPECT_EQ(box->displayText(), QStringLiteral("***")) << box->objectName().toStdString();
        box->clear();
    }

    // The card forms are drawn off the screen, for printing and export.
    for (const Case& c : {Case{CardForm, "cardform", false}, Case{CardBackForm, "cardbackform", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(why(misplacedControls(c.form)), QString());
        saveScreenshot(c.form, QString::fromLatin1(c.name));
    }
}

} // namespace
