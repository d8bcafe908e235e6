// tarnivolator-cli: Qt Core and the serial port only, no windows.
#include <QCoreApplication>
#include <QLocale>
#include <unistd.h>

#include "cli/Cli.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnivolator-cli"));
    QLocale::setDefault(QLocale::c());
    tv::cli::Console console;
    console.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    console.inIsTerminal = ::isatty(STDIN_FILENO) == 1;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return tv::cli::RunCli(arguments, console);
}
