/*
 * Shows a fixed-size frameless window whose version and contact texts are filled once on
 * construction, while the reader's firmware version is asked for again at every show event. The
 * update button is enabled only when the reader has answered that query. A click on the form or
 * its panel, or a loss of activation, hides the window without destroying it; asking_ suspends the
 * hiding on lost activation while the update question or its result is open.
 */
#include "Aboutform.h"
#include "Placement.h"

#include "Handlerguard.h"
#include "Installation.h"
#include "dialogs.h"
#include "narvox.h"

#include <QMouseEvent>

TToForm::TToForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(364, 272);
    setWindowOpacity(240.0 / 255.0);
    CentreOnScreen(this);
    Label3->setText(InstallationValue(InstallationKey::MakerName));
    Label4->setText(QStringLiteral("E-mail：") + InstallationValue(InstallationKey::MakerEmail));
    Label5->setText(QStringLiteral("网址：") + InstallationValue(InstallationKey::MakerWeb));
    connect(RzButton1, &QPushButton::clicked, this, &TToForm::RzButton1Click);
    connect(RzButton2, &QPushButton::clicked, this, &TToForm::RzButton2Click);
    Panel1->installEventFilter(this);
    FormCreate();
}

QString TToForm::FileVersion() { return QStringLiteral(QUILLOR_FILE_VERSION); }

// Scans backwards with a signed index, so an empty text skips the loop and comes back empty. Index
// 0 is not tested: 7 and .5 are both returned whole.
QString TToForm::GetFileVersionText(const QString& fileVersion)
{
    // The last "." from the end, down to the second character.
    for (qsizetype i = fileVersion.size() - 1; i >= 1; --i)
        if (fileVersion[i] == u'.')
            return fileVersion.left(i);
    return fileVersion;
}

void TToForm::FormCreate()
{
    const QString version = GetFileVersionText(FileVersion());
    Label2->setText(version.isEmpty() ? QString() : QStringLiteral("版本  V") + version);
}

void TToForm::FormShow()
{
    unsigned char v[3] = {};
    if (Varnel_Get530Version(v) == 1) {
        Label9->show();
        Label10->setText(QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]));
        Label10->show();
        RzButton2->setEnabled(true);
        RzButton2->show();
    } else {
        // Also undoes an earlier good answer, since the same window can be shown again after the
        // reader has gone.
        Label9->hide();
        Label10->clear();
        Label10->hide();
        RzButton2->setEnabled(false);
        RzButton2->hide();
    }
}

void TToForm::RzButton2Click()
{
    RunGuarded(this, [this] {
        // The question box takes activation from this window; without the flag, changeEvent would
        // hide it through FormDeactivate while the answer is awaited.
        asking_ = true;
        const auto answer = dialogs::message(
            this, QStringLiteral("请确认已经准备好升级Kvo530所需的工具软件和数据，选择是将设置Kvo530进入升级模式，是否继续？"),
            QStringLiteral("确认"), dialogs::Icon::Question, dialogs::Buttons::YesNo);
        if (answer == dialogs::Answer::Yes) {
            if (Varnel_Set530Update() == 1)
                dialogs::message(this, QStringLiteral("设置Kvo530进入升级模式成功!请使用升级工具进行升级。"),
                                 QStringLiteral("提示"), dialogs::Icon::None);
            else
                dialogs::message(nullptr, QStringLiteral("设置Kvo530进入升级模式失败!点击”确定“退出。"),
                                 QStringLiteral("错误"), dialogs::Icon::Error);
        }
        asking_ = false;
    });
    // Reset again in case the body left by an exception before its own reset; otherwise later
    // losses of activation would no longer hide the window.
    asking_ = false;
}

void TToForm::RzButton1Click() { hide(); }
void TToForm::Button1Click() { hide(); }
void TToForm::FormClick() { hide(); }
void TToForm::Panel1Click() { hide(); }

void TToForm::FormDeactivate()
{
    if (!asking_)
        hide();
}

void TToForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

void TToForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Activation changes arrive for gain and loss alike; only a loss while visible counts.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        FormDeactivate();
}

void TToForm::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        FormClick();
}

bool TToForm::eventFilter(QObject* watched, QEvent* event)
{
    // Any mouse button counts here, and the press still goes on to the panel.
    if (watched == Panel1 && event->type() == QEvent::MouseButtonPress)
        Panel1Click();
    return QWidget::eventFilter(watched, event);
}
