#include "ui/Unit1.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

// Saves a picture of the window as it opens, templates loaded, to the PNG file given.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zeltorav"));
    zeltorav::ui::TForm1 Form1;
    Form1.show();
    QApplication::processEvents();
    const QString output = QString::fromLocal8Bit(argv[1]);
    if (!Form1.grab().save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
