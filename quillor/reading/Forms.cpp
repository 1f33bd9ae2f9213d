/*
 * Creates and frees the program's forms from one table that pairs each global pointer with a
 * function to make its form and one to delete it. CreateForms walks the table forwards and
 * DestroyForms backwards, so a form goes before those made ahead of it. A pointer is null whenever
 * its form does not exist, which lets DestroyForms run on a set that is only partly made.
 */
#include "Forms.h"

#include "Aboutform.h"
#include "Idcardselform.h"
#include "Mainform.h"
#include "Scanidform.h"
#include "history/Bleditform.h"
#include "history/Blform.h"
#include "history/Blphotoform.h"
#include "history/History.h"
#include "listing/Cardbackform.h"
#include "listing/Codeform.h"
#include "listing/Customsetdlg.h"
#include "listing/Iddetaildlg.h"
#include "listing/Previewform.h"
#include "listing/Toprintdlg.h"
#include "listing/Viewform.h"
#include "settings/Custinputform.h"
#include "settings/Loginform.h"
#include "settings/Recordform.h"
#include "settings/Setdlg.h"
#include "settings/Userform.h"

#include <functional>
#include <vector>

TMainForm* MainForm = nullptr;
TSetDlg* SetDlg = nullptr;
TIDDetailDlg* IDDetailDlg = nullptr;
TToPrintDlg* ToPrintDlg = nullptr;
TPreviewForm* PreviewForm = nullptr;
TViewForm* ViewForm = nullptr;
TCardForm* CardForm = nullptr;
TCardBackForm* CardBackForm = nullptr;
TToForm* ToForm = nullptr;
TBLEditForm* BLEditForm = nullptr;
THistoryForm* HistoryForm = nullptr;
TRecordForm* RecordForm = nullptr;
TCustInputForm* CustInputForm = nullptr;
TCustomSetDlg* CustomSetDlg = nullptr;
TScanIdForm* ScanIdForm = nullptr;
TIdCardSelForm* IdCardSelForm = nullptr;
TBLPhotoForm* BLPhotoForm = nullptr;
TBLFrm* BLFrm = nullptr;
TUserForm* UserForm = nullptr;
TLoginForm* LoginForm = nullptr;

namespace {

// How to make and free one form, in creation order.
struct Slot {
    std::function<void()> create;
    std::function<void()> destroy;
};

template <class Form>
Slot slot(Form*& pointer)
{
    // Captures the global variable itself, not its present value. It is assigned only after the
    // constructor returns, so a form's constructor still finds its own pointer null.
    return {[&pointer] { pointer = new Form; },
            [&pointer] {
                delete pointer;
                pointer = nullptr;
            }};
}

const std::vector<Slot>& creationOrder()
{
    // The place in this list decides both when a form is made and when it is freed.
    static const std::vector<Slot> all = {
        slot(MainForm),      slot(SetDlg),       slot(IDDetailDlg),   slot(ToPrintDlg), slot(PreviewForm),
        slot(ViewForm),      slot(CardForm),     slot(CardBackForm),  slot(ToForm),     slot(BLEditForm),
        slot(HistoryForm),   slot(RecordForm),   slot(CustInputForm), slot(CustomSetDlg), slot(ScanIdForm),
        slot(IdCardSelForm), slot(BLPhotoForm),  slot(BLFrm),         slot(UserForm),   slot(LoginForm),
    };
    return all;
}

} // namespace

void CreateForms()
{
    try {
        for (const Slot& s : creationOrder())
            s.create();
    } catch (...) {
        // The form that threw left its pointer null, and deleting null does nothing. If the third
        // one throws, SetDlg is freed and then MainForm; the same exception then goes on to the
        // caller.
        DestroyForms();
        throw;
    }
}

void DestroyForms()
{
    const auto& all = creationOrder();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        it->destroy();
}
