#pragma once
// The twenty forms of the program: created once at start-up in a fixed order
// and reached through these pointers until the program ends.
class TMainForm;
class TSetDlg;
class TIDDetailDlg;
class TToPrintDlg;
class TPreviewForm;
class TViewForm;
class TCardForm;
class TCardBackForm;
class TToForm;
class TBLEditForm;
class THistoryForm;
class TRecordForm;
class TCustInputForm;
class TCustomSetDlg;
class TScanIdForm;
class TIdCardSelForm;
class TBLPhotoForm;
class TBLFrm;
class TUserForm;
class TLoginForm;

extern TMainForm* MainForm;
extern TSetDlg* SetDlg;
extern TIDDetailDlg* IDDetailDlg;
extern TToPrintDlg* ToPrintDlg;
extern TPreviewForm* PreviewForm;
extern TViewForm* ViewForm;
extern TCardForm* CardForm;
extern TCardBackForm* CardBackForm;
extern TToForm* ToForm;
extern TBLEditForm* BLEditForm;
extern THistoryForm* HistoryForm;
extern TRecordForm* RecordForm;
extern TCustInputForm* CustInputForm;
extern TCustomSetDlg* CustomSetDlg;
extern TScanIdForm* ScanIdForm;
extern TIdCardSelForm* IdCardSelForm;
extern TBLPhotoForm* BLPhotoForm;
extern TBLFrm* BLFrm;
extern TUserForm* UserForm;
extern TLoginForm* LoginForm;

// Creates the forms in their order: the main window first (it reads the
// databases and loads the libraries), the settings dialog second (it loads
// schema.ini and the reading modes), then the rest. A form whose creation
// ends the program throws ProgramExit; the forms made before it are freed.
void CreateForms();
// Frees the forms in the reverse order and clears the pointers.
void DestroyForms();
