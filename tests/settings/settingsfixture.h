#pragma once
// The main window, the settings dialog and the user dialog on a set-up
// installation with the simulated reader on port 1001.
#include "cyclefixture.h"

#include "reading/Forms.h"
#include "reading/Mainform.h"
#include "settings/Setdlg.h"
#include "settings/Userform.h"
#include "profile.h"

#include <QFile>
#include <QTimer>
#include <functional>

void PrintTo(const QString& text, std::ostream* os);

namespace testsupport {

class Settings : public CycleTest {
public:
    void SetUp() override
    {
        create();
        UserForm = new TUserForm;
    }
    void TearDown() override
    {
        delete UserForm;
        UserForm = nullptr;
        CycleTest::TearDown();
    }
    TSetDlg& d() { return *SetDlg; }
    void load(const QString& schema)
    {
        inst.writeSchema(schema);
        d().LoadSettings();
    }
    QString ini(const QString& section, const QString& key) const
    {
        return profile::readString(inst.file(QStringLiteral("schema.ini")), section, key, QStringLiteral("<missing>"));
    }
    void clearCalls() const { QFile::remove(reader.folder() + QStringLiteral("calls.log")); }
    QStringList versionCalls() const
    {
        QStringList out;
        for (const QString& c : reader.calls())
            if (c.startsWith(QLatin1String("Varnel_SetNewVersion")))
                out << c.section(u' ', 0, 0);
        return out;
    }
    // Runs the settings command; the edit runs inside the open dialog,
    // which then closes with OK (Cancel when its checks refuse).
    void runSettings(const std::function<void()>& edit, bool ok)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            shown = d().isVisible();
            edit();
            (ok ? d().OKBtn : d().CancelBtn)->click();
            if (d().isVisible())
                d().reject();
        });
        form().SetButtonClick();
        ASSERT_TRUE(shown);
    }
};

} // namespace testsupport
