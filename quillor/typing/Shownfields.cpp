// The card fields typed from what the main window shows.
#include "reading/Mainform.h"

// Takes a fresh copy of the display at each call, so the typed text follows what is shown at that
// moment. The address list keeps the order of its box.
CardLabels TMainForm::ShownCardLabels() const
{
    CardLabels l;
    l.name = Lname->text();
    l.sex = Lsex->text();
    l.nation = Lnationality->text();
    l.birthYear = Lbirthyear->text();
    l.birthMonth = Lbirthmonth->text();
    l.birthDay = Lbirthday->text();
    l.address = Laddress->text();
    l.idCode = Lidcode->text();
    l.agency = Lagency->text();
    l.expire = Lexpire->text();
    for (int i = 0; i < AddComboBox->count(); ++i)
        l.newAddresses << AddComboBox->itemText(i);
    l.newAddressShown = BitBtn2->isEnabled();
    l.documentType = DocumentType;
    return l;
}

FormattedField TMainForm::FormatCardField(const QString& token, const FieldFormats& formats) const
{
    // The leading colons pick the free function; without them the name would find this member
    // instead.
    return ::FormatCardField(ShownCardLabels(), token, formats);
}
