#include "Startup.h"

#include "Apptitle.h"
#include "Globals.h"
#include "Kvodb.h"
#include "dialogs.h"
#include "error.h"
#include "namedmutex.h"
#include "osversion.h"
#include "processes.h"
#include "profile.h"
#include "programfolder.h"
#include "query.h"
#include "registry.h"
#include "settings/Loginform.h"
#include "toplevelwindows.h"

#include <QDir>
#include <exception>
#include <memory>

QString FileNameOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.mid(slash + 1);
}

bool IsInstanceRunning()
{
    // The path as a 255-character buffer holds it.
    const QString name = FileNameOfPath(systemlayer::ownProgramPath().left(254));
    if (name.isEmpty())
        return false;
    const auto count = systemlayer::countProcessesNamed(name, 3);
    return count && *count >= 3;
}

std::optional<int> CheckSingleCopy()
{
    if (systemlayer::isAboveVersion4(systemlayer::osVersion()) && IsInstanceRunning()) {
        if (const auto main = systemlayer::findTopLevelWindow(MainWindowClass, MainWindowTitle)) {
            // The running copy's window stands for the application window
            // that owned it on the old platform.
            systemlayer::restoreAndActivate(systemlayer::windowOwner(*main).value_or(*main));
            return -1;
        }
    }

    // Held until the process ends.
    static const auto* mutex = new systemlayer::NamedMutex(MainWindowTitle);
    if (mutex->state() != systemlayer::NamedMutex::State::Created)
        return -1;

    if (systemlayer::findTopLevelWindow(QStringLiteral("TCompressForm"), QStringLiteral("Kvo520数据库管理工具"))) {
        dialogs::message(nullptr, QStringLiteral("Kvo520数据库管理工具正在运行，点击“确定”退出"), QStringLiteral("提示"),
                         dialogs::Icon::Information);
        return -1;
    }
    return std::nullopt;
}

void PrepareEnvironment()
{
    systemlayer::registry::writeDword(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Jet 4.0"),
        QStringLiteral("MaxLocksPerFile"), 99999999);
    // The date formats are the program's own (dates.h) and never follow the
    // system's regional settings: nothing to switch off here.
    QDir::setCurrent(systemlayer::programFolder());
}

std::optional<int> CheckDatabaseAndLogin()
{
    bool showLogin = false;
    try {
        database::Query q(TKVODB().ConnectionString);
        q.setSql(QStringLiteral("SELECT ShowLogin FROM Config"));
        q.open();
        // A Config table without its row fails as a missing table does.
        if (q.eof())
            throw database::Error(database::ErrorKind::Other, QStringLiteral("Config has no row"));
        showLogin = q.field(0).asBoolean();
        q.close();
    } catch (const std::exception&) {
        dialogs::message(nullptr, QStringLiteral("证件记录数据库连接失败!点击“确定”退出。"), QStringLiteral("错误"),
                         dialogs::Icon::Error);
        return -1;
    }
    if (showLogin) {
        const auto login = std::make_unique<TLoginForm>();
        if (login->exec() == QDialog::Rejected)
            return 0;
    }
    return std::nullopt;
}

void ReadProgramType()
{
    ProgramType = profile::readInt(systemlayer::programFolder() + QStringLiteral("schema.ini"), QStringLiteral("Progtype"),
                                   QStringLiteral("Type"), 0);
    SetApplicationTitle(MainWindowTitle);
}
