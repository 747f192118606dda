#include "BatchMode.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The command line runs without a window, and so without a display.
    if (zeltorav::cli::isBatchInvocation(argc, argv))
        return zeltorav::cli::runBatch(argc, argv);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zeltorav"));
    zeltorav::ui::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
