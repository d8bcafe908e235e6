#include "app/Application.h"

#include <clocale>
#include <exception>

#include "BuildSettings.h"
#include "app/Messages.h"
#include "link/DeviceLink.h"

namespace tv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tarnivolator"));
    setApplicationDisplayName(QStringLiteral("ORVEX - Tarnivolator"));
    setApplicationVersion(QString::fromLatin1(build::ProgramVersion));
    // The desktop's entry for the installed program: its name and icon on the window's button.
    setDesktopFileName(QStringLiteral("example.orvex_fms.Tarnivolator"));
    // Numbers are written and read with "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const PortLostError&) {
        // An exchange ended by a lost port: the loss is on the screen already.
    } catch (const OperationStopped&) {
        // A wait inside the stopped operation's wait: the operation itself says it was stopped.
    } catch (const std::exception& error) {
        ShowErrorReport(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorReport(QStringLiteral("Unknown error."));
    }
    return false;
}

}  // namespace tv
