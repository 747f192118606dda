#include "cli/BatchMode.h"
#include "cli/BatchOptions.h"
#include "ui/Unit1.h"

#include <QApplication>

#include <string>
#include <vector>

namespace {

// Qt keeps the argument vector it is given and reads the arguments from it later; a copy of its own keeps
// the logon strings whole for the first logon and the batch run while the original, which the process list
// shows, is blanked.
class ArgumentCopy {
public:
    ArgumentCopy(int argc, char** argv) : texts_(argv, argv + argc), count_(argc)
    {
        for (std::string& text : texts_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    int& count() { return count_; }
    char** values() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
    int count_;
};

}  // namespace

int main(int argc, char** argv)
{
    ArgumentCopy arguments(argc, argv);
    zeltorav::cli::blankLogonArguments(argc, argv);
    // The command line runs without a window, and so without a display.
    if (zeltorav::cli::isBatchInvocation(arguments.count(), arguments.values()))
        return zeltorav::cli::runBatch(arguments.count(), arguments.values());

    QApplication application(arguments.count(), arguments.values());
    QApplication::setApplicationName(QStringLiteral("Zeltorav"));
    zeltorav::ui::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
