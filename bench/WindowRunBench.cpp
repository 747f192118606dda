// Times "Go!" with auto-execution in the real window on the offscreen platform, and how often the log was
// painted meanwhile. Usage: window_run_bench DIR/ SCRIPT BEGIN ON_FILE END DATABASE
// The logon goes through the UserId= argument, so no dialog is shown.
#include "MemoLines.h"
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Notes the times at which the log's text area was painted.
class PaintWatch : public QObject {
public:
    // Keeps references only, so the watched widget and the clock must outlive this object. The
    // clock should already be running, as the paint times are read from it.
    PaintWatch(QWidget& watched, const QElapsedTimer& clock) : watched_(watched), clock_(clock)
    {
        // Installed on the application, the filter sees events before their target does;
        // eventFilter picks out those of the one widget.
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    const std::vector<qint64>& paints() const { return paints_; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && target == &watched_)
            paints_.push_back(clock_.elapsed());
        // False lets the event go on to its target, so watching does not change what is painted.
        return false;
    }

private:
    QWidget& watched_;
    const QElapsedTimer& clock_;
    std::vector<qint64> paints_;
};

QString fileText(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s DIR/ SCRIPT BEGIN ON_FILE END DATABASE\n", argv[0]);
        return 2;
    }
    // Must come before the QApplication is constructed, because that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray userId = "UserId=@" + QByteArray(argv[6]);
    // QApplication keeps using the argument array and refers to the count, so userId, arguments
    // and appArgc have to live as long as it does.
    std::vector<char*> arguments{argv[0], const_cast<char*>(userId.constData())};
    int appArgc = int(arguments.size());
    QApplication application(appArgc, arguments.data());

    const std::filesystem::path programFolder = std::filesystem::path(argv[0]).parent_path();
    zeltorav::ui::TForm1 window(programFolder);
    window.show();
    // Waiting here keeps the window's first appearance out of the measured time.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.findChild<QLineEdit*>("edtDirPath")->setText(QString::fromLocal8Bit(argv[1]));
    window.findChild<QLineEdit*>("edtScriptPath")->setText(QString::fromLocal8Bit(argv[2]));
    window.findChild<QPlainTextEdit*>("memBegin")->setPlainText(fileText(argv[3]));
    window.findChild<QPlainTextEdit*>("memOnFile")->setPlainText(fileText(argv[4]));
    window.findChild<QPlainTextEdit*>("memEnd")->setPlainText(fileText(argv[5]));
    window.findChild<QCheckBox*>("cbxAutoExecute")->setChecked(true);
    // Clears away the script of an earlier run before the clock starts.
    std::filesystem::remove(argv[2]);

    auto& log = *window.findChild<QPlainTextEdit*>("memInfo");
    QElapsedTimer clock;
    clock.start();
    // A QPlainTextEdit draws its text on its viewport, a separate widget, so paint events have to
    // be matched against that one.
    const PaintWatch watch(*log.viewport(), clock);
    window.Button1Click();
    const qint64 elapsed = clock.elapsed();

    qint64 longestGap = 0;
    // Starting from 0 makes the wait before the first paint count as a gap. Paints at 40, 90 and
    // 300 ms give gaps of 40, 50 and 210.
    qint64 previous = 0;
    for (const qint64 at : watch.paints()) {
        longestGap = std::max(longestGap, at - previous);
        previous = at;
    }
    const auto lines = zeltorav::ui::memoLines(log);
    // The stretch from the last paint to the end is compared as well; without a single paint, the
    // longest gap is the whole run.
    std::printf("window run %.3f s, %zu log lines, last \"%s\", %zu paints of the log, longest gap %lld ms\n",
                double(elapsed) / 1000.0, lines.size(), lines.empty() ? "" : lines.back().c_str(),
                watch.paints().size(), static_cast<long long>(std::max(longestGap, elapsed - previous)));
    return 0;
}
