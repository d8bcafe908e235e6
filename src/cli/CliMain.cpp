// tarnivolator-cli: Qt Core and the serial port only, no windows.
#include <QCoreApplication>
#include <QLocale>

#include "cli/Cli.h"
#include "cli/Platform.h"

int main(int argc, char* argv[])
{
    // Built first, because QCoreApplication::arguments() reads from this object and the event loop
    // for several ports needs it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnivolator-cli"));
    QLocale::setDefault(QLocale::c());
    tv::cli::Console console;
    console.errIsTerminal = tv::cli::StandardErrorIsTerminal();
    console.inIsTerminal = tv::cli::StandardInputIsTerminal();
    QStringList arguments = QCoreApplication::arguments();
    // Element 0 is the program's own name; RunCli gets what the user typed after it.
    arguments.removeFirst();
    return tv::cli::RunCli(arguments, console);
}
