// Characters per second typed into a window of another program: the
// program's typing with its pacing set to 0, against xdotool's own typing of
// the same text, in the same run. Needs an X display and the tests' target
// window program (typetarget) in the bin folder.
#include "typing/Typingprimitives.h"

#include "gbk_qt.h"
#include "toplevelwindows.h"
#include "typist.h"
#include "smoke.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// The X11 typist without its pauses.
class Unpaced : public typing::Typist {
public:
    // Every call is forwarded to the X11 typist held here, except pause.
    Unpaced() : x11_(typing::makeX11Typist()) {}
    typing::WindowHandle foregroundWindow() override { return x11_->foregroundWindow(); }
    bool isWindow(typing::WindowHandle w) override { return x11_->isWindow(w); }
    QString windowTitle(typing::WindowHandle w) override { return x11_->windowTitle(w); }
    bool attachInput(typing::WindowHandle w, bool a) override { return x11_->attachInput(w, a); }
    typing::WindowHandle focusedWindow() override { return x11_->focusedWindow(); }
    void keyEvent(int vk, bool up) override { x11_->keyEvent(vk, up); }
    bool isKeyDown(int vk) override { return x11_->isKeyDown(vk); }
    void postChar(typing::WindowHandle w, unsigned c, long p) override { x11_->postChar(w, c, p); }
    void sendImeChar(typing::WindowHandle w, unsigned c, long p) override { x11_->sendImeChar(w, c, p); }
    // Drops the requested wait, so that the figure holds the cost of the key and character calls
    // and not the pacing asked for through the typist.
    void pause(int) override {}

private:
    std::unique_ptr<typing::Typist> x11_;
};

// 47 characters, ASCII and Chinese mixed. It must hold no line break, since Target::typed reads
// only the first line of the file.
const QString Text = QStringLiteral("Zhang San Feng 北京市东城区景山前街4号 110101198503071235 ");

class Target {
public:
    // Waits in turn for the process, its output file, its window and the focus; the keys go to
    // whatever window has the focus, so typing must not begin earlier.
    Target()
    {
        out_ = dir_.filePath(QStringLiteral("typed.txt"));
        process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/typetarget"), {out_});
        process_.waitForStarted(30000);
        waitFor([&] { return QFile::exists(out_); });
        std::optional<systemlayer::WindowId> w;
        waitFor([&] {
            return (w = systemlayer::findTopLevelWindow(QStringLiteral("typetarget"), QStringLiteral("Quillor typing target")))
                .has_value();
        });
        // Activation is requested again at each poll, since a window manager may act on it late.
        // The foreground is read through the typist set at that moment, so a benchmark that sets
        // its own does so before it builds a Target.
        if (w)
            waitFor([&] {
                systemlayer::restoreAndActivate(*w);
                return typing::typist().foregroundWindow() == *w;
            });
    }
    ~Target()
    {
        process_.kill();
        process_.waitForFinished(30000);
    }
    QString typed() const
    {
        // The file is read afresh at each call, as the other process keeps writing to it; one that
        // can't be opened counts as nothing typed.
        QFile f(out_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).section(u'\n', 0, 0) : QString();
    }
    // The end of each text is an ASCII mark: it arrives even where another
    // tool loses characters it cannot map.
    bool waitForEnd(const QString& mark) const { return waitFor([&] { return typed().endsWith(mark); }); }

    // Tests done before the deadline, so a condition that already holds returns true without a
    // sleep; false comes after 60 seconds.
    template <class C>
    static bool waitFor(C done)
    {
        QDeadlineTimer deadline(60000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            // The poll step is also the grain of the measured times: an arrival may be noticed
            // about 2 ms late.
            QThread::msleep(2);
        }
        return true;
    }

private:
    QTemporaryDir dir_;
    QString out_;
    QProcess process_;
};

void BM_ProgramTyping(benchmark::State& state)
{
    Unpaced typist;
    // Only the pointer to this local is handed over, so it is taken back with nullptr before the
    // function returns.
    typing::setTypist(&typist);
    Target target;
    TypingPrimitives p;
    qsizetype total = 0;
    int i = 0;
    for (auto _ : state) {
        // The counter gives each text an end of its own: the first is 47 + 3 = 50 characters and
        // ends in " #0|", the next in " #1|", so an earlier text can't satisfy the wait.
        const QString text = Text + QStringLiteral("#%1|").arg(i++);
        const auto start = std::chrono::steady_clock::now();
        p.TypeIntoForegroundWindow(gbk::encode(text));
        total += text.size();
        if (!target.waitForEnd(text.right(4)))
            state.SkipWithError("the text did not arrive");
        // The manual time runs from the encoding to the mark's arrival in the file, not just to
        // the return of the typing call.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(int64_t(total));
    // Both sizes count UTF-16 units over all iterations: 500 typed and 497 in the file give 3
    // lost.
    state.counters["lost"] = double(total - target.typed().size());
    benchsmoke::check(state, target.typed().size() == total, "every character typed arrived");
    typing::setTypist(nullptr);
}
BENCHMARK(BM_ProgramTyping)->UseManualTime()->Iterations(benchsmoke::iterations(10))->Unit(benchmark::kMillisecond);

void BM_XdotoolTyping(benchmark::State& state)
{
    Target target;
    qsizetype total = 0;
    int i = 0;
    for (auto _ : state) {
        const QString text = Text + QStringLiteral("#%1|").arg(i++);
        const auto start = std::chrono::steady_clock::now();
        // Blocks until xdotool exits, so its process start is part of the time. Lost characters
        // are only counted here and don't fail the run.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
        total += text.size();
        if (!target.waitForEnd(text.right(4)))
            state.SkipWithError("the text did not arrive");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(int64_t(total));
    state.counters["lost"] = double(total - target.typed().size());
}
BENCHMARK(BM_XdotoolTyping)->UseManualTime()->Iterations(benchsmoke::iterations(10))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the QApplication is built, so this comes first; Target also needs
    // the application for its folder path.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    benchmark::Shutdown();
    return status;
}
