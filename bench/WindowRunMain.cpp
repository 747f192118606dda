// bench_window_run --templates DIR --dir DIR/ --out FILE [--mask MASK] [--stop-after MS] UserId=LOGON
//
// One "Go!" in the real main window with auto-execution on, logged on through the UserId argument, then
// the process ends: timed from outside, it is the window's counterpart of a batch run. Exits with 1 when
// the run shows any message box (it is answered, so the run cannot hang) or does not end with "Done.".
//
// With --stop-after, Stop is clicked that long after the script's third command has run, and the time
// from the click to the run's end is written to standard output in milliseconds; the run must then say
// that it stopped.

#include "ui/LogView.h"
#include "ui/RunProgressBox.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

std::map<std::string, std::string> options(int argc, char** argv)
{
    std::map<std::string, std::string> found{{"--mask", "*.*"}};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.starts_with("--")) {
            if (i + 1 == argc)
                throw std::invalid_argument(option + " needs a value");
            found[option] = argv[++i];
        }
    }
    for (const char* required : {"--templates", "--dir", "--out"}) {
        if (!found.contains(required))
            throw std::invalid_argument(std::string(required) + " is missing");
    }
    return found;
}

QString lastLogLine(const zeltorav::ui::LogView& log)
{
    for (std::size_t i = log.lineCount(); i > 0; --i) {
        if (!log.lines().line(i - 1).empty())
            return log.line(i - 1);
    }
    return {};
}

bool anyLineStarts(const zeltorav::ui::LogView& log, const char* start)
{
    for (std::size_t i = 0; i < log.lineCount(); ++i) {
        if (log.line(i).startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}

bool thirdCommandRun(const QString& progress)
{
    static const QRegularExpression count(QStringLiteral("^Commands run: (\\d+)\n"));
    const QRegularExpressionMatch match = count.match(progress);
    return match.hasMatch() && match.captured(1).toInt() >= 3;
}

template <typename Widget>
Widget& child(QWidget& window, const char* name)
{
    auto* found = window.findChild<Widget*>(QString::fromLatin1(name));
    if (found == nullptr)
        throw std::logic_error(std::string("the window has no ") + name);
    return *found;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zeltorav"));
    try {
        const auto given = options(argc, argv);
        zeltorav::ui::TForm1 window{std::filesystem::path(given.at("--templates"))};
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("the window did not come on screen");

        child<QLineEdit>(window, "edtDirPath").setText(QString::fromStdString(given.at("--dir")));
        child<QLineEdit>(window, "edtFilesMask").setText(QString::fromStdString(given.at("--mask")));
        child<QLineEdit>(window, "edtScriptPath").setText(QString::fromStdString(given.at("--out")));
        child<QCheckBox>(window, "cbxAutoExecute").setChecked(true);

        bool boxShown = false;
        QTimer boxAnswerer;
        QObject::connect(&boxAnswerer, &QTimer::timeout, [&boxShown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                std::cerr << "bench_window_run: the window showed \"" << box->text().toStdString() << "\"\n";
                boxShown = true;
                box->done(QMessageBox::Ok);
            }
        });
        boxAnswerer.start(50);

        std::optional<qint64> stopAfter;
        if (given.contains("--stop-after"))
            stopAfter = std::stoll(given.at("--stop-after"));
        QElapsedTimer sinceThirdCommand;
        QElapsedTimer sinceStop;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            auto* box = window.findChild<zeltorav::ui::RunProgressBox*>();
            if (box == nullptr || sinceStop.isValid() || !thirdCommandRun(box->progressText()))
                return;
            if (!sinceThirdCommand.isValid())
                sinceThirdCommand.start();
            if (sinceThirdCommand.elapsed() >= *stopAfter) {
                sinceStop.start();
                child<QPushButton>(*box, "btnStop").click();
            }
        });
        if (stopAfter)
            stopper.start(5);

        child<QPushButton>(window, "Button1").click();

        const auto& log = child<zeltorav::ui::LogView>(window, "memInfo");
        if (stopAfter) {
            if (!sinceStop.isValid() || !anyLineStarts(log, "Script stopped after ")) {
                std::cerr << "bench_window_run: the run was not stopped\n";
                return EXIT_FAILURE;
            }
            std::cout << sinceStop.elapsed() << '\n';
        }
        const QString last = lastLogLine(log);
        if (boxShown || last != QLatin1String("Done.")) {
            std::cerr << "bench_window_run: the run did not end with \"Done.\" but with \"" << last.toStdString()
                      << "\"\n";
            return EXIT_FAILURE;
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "bench_window_run: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
