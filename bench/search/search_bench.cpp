// The common search over 200000 records: three address words, a name word
// and a birth range, from the start button to the completion text, against
// the same statement walked raw through the SQLite C API in the same run.
//
// SEARCH_BENCH_DIR names a folder to keep the generated installation in
// between runs; SEARCH_BENCH_SHOT a PNG to save the window to after the
// search (and, beside it, with the advanced group open).
#include "history/History.h"
#include "listing/Iddetaildlg.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"
#include "setup.h"
#include "benchinstall.h"
#include "smoke.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>

namespace {

const int Records = benchsmoke::pick(200000, 20000);
QString folder;
// The rows the search listed, for the raw statement to agree with; -1 until searched.
long engineRows = -1;

// 200000 records two minutes apart from 2024-01-01, addresses drawn from
// 4 provinces x 5 districts x 5 roads, births spread over 1950-1999.
void makeInstallation()
{
    if (benchsupport::UseInstallationFolder("SEARCH_BENCH_DIR", folder))
        return;
    database::setup::createInstallation(folder);
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q.setSql(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期,"
                 "是否黑名单) "
                 "SELECT datetime('2024-01-01 00:01:00', '+' || (i * 2) || ' minutes'), "
                 "substr('赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许', ((i / 100) % 20) + 1, 1) || "
                 "substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平', ((i * 7) % 20) + 1, 1), "
                 "i % 2, (i % 56) + 1, date('1950-01-01', '+' || ((i * 37) % 18262) || ' days'), "
                 "substr('北京市上海市天津市重庆市', (i % 4) * 3 + 1, 3) || "
                 "substr('东城区西城区朝阳区海淀区丰台区', ((i / 4) % 5) * 3 + 1, 3) || "
                 "substr('长安路建国路复兴路学院路中山路', ((i / 20) % 5) * 3 + 1, 3) || i || '号', "
                 "printf('1101011980%08d', i), '北京市公安局东城分局', '2005-03-07 00:00:00', '2025-03-07 00:00:00', 0 "
                 "FROM n")
                 .arg(Records));
    q.execSql();
    q.setSql(QStringLiteral("INSERT INTO ReadingDate(RDate) SELECT DISTINCT date(读证时间) FROM KvoTable"));
    q.execSql();
}

THistoryForm& window()
{
    static THistoryForm* form = [] {
        makeInstallation();
        IDDetailDlg = new TIDDetailDlg;
        HistoryForm = new THistoryForm;
        HistoryForm->resize(1100, 640);
        HistoryForm->show();
        HistoryForm->RecsGroupOpen();
        HistoryForm->SearchToolButtonClick();
        auto tick = [](QCheckBox* box) {
            box->setChecked(true);
            HistoryForm->SearchCriterionClick(box);
        };
        tick(HistoryForm->SearchNameCheckBox);
        HistoryForm->SearchNameEdit->setText(QStringLiteral("李"));
        tick(HistoryForm->SearchAddrCheckBox);
        HistoryForm->SearchAddrEdit->setText(QStringLiteral("北京市 海淀区 学院路"));
        HistoryForm->Label2Click();
        tick(HistoryForm->SeachBirthCheckBox);
        HistoryForm->SeachBirthStartDate->setDate(QDate(1960, 1, 1));
        HistoryForm->SeachBirthEndDate->setDate(QDate(1989, 12, 31));
        return HistoryForm;
    }();
    return *form;
}

void CommonSearch(benchmark::State& state)
{
    THistoryForm& form = window();
    for (auto _ : state) {
        form.ToSearch();
        while (form.FillThread)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    engineRows = form.ListItemCount();
    state.counters["rows"] = double(engineRows);
    state.SetLabel(form.StatusText().toStdString());
    benchsmoke::check(state, engineRows > 0, "the search finds rows");
}
BENCHMARK(CommonSearch)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2))->UseRealTime();

// The statement the search composes, with SQLite's own date() for the
// layer's DateValue, walking the eleven columns the list shows as text.
void RawSqliteSearch(benchmark::State& state)
{
    window();
    benchsupport::RawSqliteWalk(
        state, folder,
        "SELECT 编号,读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期 "
        "FROM KvoTable WHERE 姓名 LIKE ?1 AND 住址 LIKE ?2 AND 住址 LIKE ?3 AND 住址 LIKE ?4 "
        "AND date(出生日期) >= ?5 AND date(出生日期) <= ?6 ORDER BY 读证时间 DESC",
        {"%李%", "%北京市%", "%海淀区%", "%学院路%", "1960-01-01", "1989-12-31"});
    if (engineRows >= 0)
        benchsmoke::check(state, long(state.counters["rows"]) == engineRows, "the search's rows are the raw statement's");
}
BENCHMARK(RawSqliteSearch)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    const QString shot = qEnvironmentVariable("SEARCH_BENCH_SHOT");
    if (!shot.isEmpty()) {
        THistoryForm& form = window();
        auto settle = [] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        };
        form.ToSearch();
        while (form.FillThread)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
        form.grab().save(shot);
        form.SearchPage->setCurrentWidget(form.ComplexSearchGroup);
        form.ComboBox1->setCurrentIndex(1);
        form.ComboBox1Change();
        form.Edit1->setText(QStringLiteral("李伟"));
        form.Button1Click();
        form.Button2Click();
        form.ComboBox1->setCurrentIndex(0);
        form.ComboBox1Change();
        form.ComboBox2->setCurrentIndex(1);
        form.DatePicker->setDate(QDate(2024, 6, 1));
        form.Button1Click();
        form.Button3Click();
        while (form.FillThread)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
        form.grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-advanced.png")));
    }
    benchmark::Shutdown();
    delete HistoryForm;
    delete IDDetailDlg;
    return status;
}
