#include <QTimer>
#include <cstdio>
#include <optional>

#include "BuildSettings.h"
#include "app/Application.h"
#include "app/EndSignals.h"
#include "app/Platform.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "net/WebClient.h"

int main(int argc, char** argv)
{
    tv::UseParentConsole();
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
        std::printf("Tarnivolator %s\n", tv::build::ProgramVersion);
        return 0;
    }

    tv::Application application(argc, argv);
    tv::HoldEndSignals();
    // Nobody answers a box in this run: one shown while the windows are created would wait for
    // ever before the quit below is even asked for.
    std::optional<tv::UnattendedMessages> unattended;
    if (commandLine.quitWhenShown)
        unattended.emplace();
    const auto form1 = tv::CreateForms(commandLine.options);
    tv::EndOnSignals(*form1);
    if (commandLine.quitWhenShown)
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    else
        tv::WebClient::PrepareTls();
    const int status = application.exec();
    if (unattended && unattended->Shown() > 0)
        return 1;
    return status;
}
