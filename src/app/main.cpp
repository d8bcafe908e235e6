#include <QTimer>
#include <cstdio>

#include "app/Application.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "net/WebClient.h"

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const tv::CommandLine commandLine = tv::ParseCommandLine(arguments);
    // Answered before any window system is needed.
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "tarnivolator: %s\n\n%s", qPrintable(commandLine.error),
                     qPrintable(tv::UsageText()));
        return 2;
    }
    if (commandLine.help) {
        std::fputs(qPrintable(tv::UsageText()), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::puts("Tarnivolator V1.27");
        return 0;
    }

    tv::Application application(argc, argv);
    const auto form1 = tv::CreateForms(commandLine.options);
    if (commandLine.quitWhenShown)
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    else
        tv::WebClient::PrepareTls();
    return application.exec();
}
