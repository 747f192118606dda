#include "ui/RunProgressBox.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int entries = 6000;

template <typename Widget>
Widget& child(QWidget& window, const char* name)
{
    return *window.findChild<Widget*>(QString::fromLatin1(name));
}

bool save(const QPixmap& picture, const char* path)
{
    if (picture.save(QString::fromLocal8Bit(path), "PNG"))
        return true;
    std::fprintf(stderr, "zeltorav-screenshot: cannot write %s\n", path);
    return false;
}

// The window with the progress box drawn where it stands over it.
QPixmap windowWithBox(QWidget& window, QWidget& box)
{
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(box.mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), box.grab());
    return picture;
}

// A folder of empty files to list.
bool makeEntries(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 1; i <= entries; ++i) {
        QFile file(folder + QStringLiteral("/f%1.txt").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

int commandsRunIn(const zeltorav::ui::RunProgressBox& box)
{
    static const QRegularExpression count(QStringLiteral("^Commands run: (\\d+)"));
    const QRegularExpressionMatch match = count.match(box.progressText());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

// Saves the README's pictures: the window as it opens, templates loaded; and, when two more paths are
// given, the progress box over an auto-executed run on SQLite, and the log once the run is over, its errors
// in red with their marks beside the scroll bar.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s WINDOW.png [PROGRESS.png LOG.png]\n", argv[0]);
        return 2;
    }
    QTemporaryDir scratch;
    // The logon history of the pictures' run is not the user's.
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString database = scratch.filePath(QStringLiteral("demo.db"));
    // The window's first logon comes from a UserId argument, so that no dialog stands in the picture.
    std::string logon = "UserId=@sqlite:" + database.toStdString();
    std::vector<char*> arguments{argv[0], logon.data(), nullptr};
    int count = 2;
    QApplication application(count, arguments.data());
    QApplication::setApplicationName(QStringLiteral("Zeltorav"));
    zeltorav::ui::TForm1 Form1;
    Form1.show();
    QApplication::processEvents();
    if (!save(Form1.grab(), argv[1]))
        return 1;
    if (argc == 2)
        return 0;

    const QString files = scratch.filePath(QStringLiteral("files"));
    if (!scratch.isValid() || !makeEntries(files)) {
        std::fprintf(stderr, "%s: cannot make the entries in a scratch folder\n", argv[0]);
        return 1;
    }
    // Paths as short as a user would type them.
    QDir::setCurrent(scratch.path());
    child<QLineEdit>(Form1, "edtDirPath").setText(QStringLiteral("./files/"));
    child<QLineEdit>(Form1, "edtScriptPath").setText(QStringLiteral("./script.sql"));
    child<QCheckBox>(Form1, "cbxAutoExecute").setChecked(true);
    child<QPlainTextEdit>(Form1, "memBegin")
        .setPlainText(QStringLiteral("CREATE TABLE files (name_ext VARCHAR(255) CHECK (name_ext <> 'f004000.txt'),\n"
                                     "  name VARCHAR(255), ext VARCHAR(255));"));
    // A query long enough that the window shows the box while it runs, then one that fails.
    child<QPlainTextEdit>(Form1, "memEnd")
        .setPlainText(QStringLiteral("SELECT COUNT(*) FROM files a, files b;\nSELECT COUNT(*) FROM file;\nCOMMIT;"));

    bool progressSaved = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<zeltorav::ui::RunProgressBox*>(window);
            if (!progressSaved && box != nullptr && box->isVisible() && commandsRunIn(*box) >= entries)
                progressSaved = save(windowWithBox(Form1, *box), argv[2]);
        }
    });
    watcher.start(0);
    child<QPushButton>(Form1, "Button1").click();
    watcher.stop();
    QApplication::processEvents();
    return progressSaved && save(Form1.grab(), argv[3]) ? 0 : 1;
}
