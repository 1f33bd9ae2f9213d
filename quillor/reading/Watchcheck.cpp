// The watch-list check of the card on display and the clicks that open the
// browser of its hits.
#include "Mainform.h"

#include "Forms.h"
#include "Globals.h"
#include "Handlerguard.h"
#include "Kvodb.h"
#include "Watchlist.h"
#include "history/Blform.h"

namespace {

WatchCheck lookUp(const CiDCard& card, bool allLists)
{
    return LookUpCard(DatabaseConnectionString(QStringLiteral("Kvo.mdb")),
                      DatabaseConnectionString(QStringLiteral("KvoDL.mdb")), card.IdCodeText(), card.NameText(),
                      allLists);
}

} // namespace

QString TMainForm::RemoveNameBlanks(const QString& name)
{
    return ::RemoveNameBlanks(name);
}

bool TMainForm::CheckWatchList()
{
    if (!Card)
        return false;
    ShowTip(QStringLiteral("正在比对核查名单..."));
    // The look-up below keeps the event loop from running, so a paint that is merely queued would
    // come after it.
    TipLabel->repaint();
    const WatchCheck check = lookUp(*Card, false);
    if (!check.hits.isEmpty()) {
        SetTipColour(Qt::red);
        ShowTip(QStringLiteral("此证在核查名单内！"));
        // The alarm sleeps between its tones; the red text has to be on the screen before it
        // starts.
        TipLabel->repaint();
        SoundWatchListAlarm(check.hits.first().firstLookup, BeepType);
        OnWatchList = true;
        Card->InWatchList = 1;
        return true;
    }
    SoundNotListed(BeepType);
    OnWatchList = false;
    if (check.failed()) {
        // Not found, but not every list could be asked.
        SetTipColour(Qt::red);
        ShowTip(QStringLiteral("核查名单比对失败！"));
    } else {
        ShowTip(QStringLiteral("读卡成功"));
    }
    return false;
}

void TMainForm::TipLabelClick()
{
    // A failed check also leaves the label red, so the colour alone does not tell a hit;
    // OnWatchList does.
    if (!Card || !OnWatchList || TipLabel->palette().color(QPalette::WindowText) != QColor(Qt::red) || !BLFrm)
        return;
    BLFrm->ClearHits();
    // CheckWatchList stopped at the first list with a hit, so the card is looked up again in all
    // of them.
    const WatchCheck check = lookUp(*Card, true);
    // Single lists that failed do not stop the browser: the hits of the others are still shown.
    if (check.listsUnreadable)
        return;
    for (const WatchListHit& hit : check.hits)
        BLFrm->AddHit(hit.match);
    BLFrm->SelectFirstHit();
    BLFrm->exec();
}

void TMainForm::Image1Click()
{
    TipLabelClick();
}
