#include "app/Startup.h"

#include <cstdio>

#include "BuildSettings.h"
#include "app/Messages.h"
#include "app/TForm1.h"
#include "canmon/TForm5.h"
#include "fmsmon/TForm6.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "sim/DemoDevice.h"
#include "update/OnlineActions.h"
#include "update/OnlineChecks.h"
#include "update/TForm7.h"
#include "update/UpdatePage.h"

namespace tv {

StartupOptions DefaultStartupOptions()
{
    StartupOptions options;
    options.serverBaseUrl = QString::fromUtf8(build::ServerBaseUrl);
    options.supportPortalUrl = QString::fromUtf8(build::SupportPortalUrl);
    options.supportEmail = QString::fromUtf8(build::SupportEmail);
    options.installerFile = QString::fromUtf8(build::InstallerFile);
    return options;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: tarnivolator [options]\n"
        "Configures and diagnoses the ORVEX FMS interface over a serial port.\n"
        "\n"
        "Options:\n"
        "  --port PATH   also list the serial port PATH (for example /dev/pts/3); repeatable\n"
        "  --demo        serve the built-in demo device and list it as a port\n"
        "  --help        show this text and exit\n"
        "  --version     show the program's version and exit\n");
}

UnattendedMessages::UnattendedMessages()
{
    SetMessageResponder(this);
}

UnattendedMessages::~UnattendedMessages()
{
    // Restores the real boxes, not a responder set earlier, so the lives of two such objects must
    // not overlap.
    SetMessageResponder(nullptr);
}

MsgResult UnattendedMessages::Answer(QWidget*, const Message& message)
{
    ++shown_;
    QString text = message.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "tarnivolator: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    switch (message.buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::OkCancel: return MsgResult::Cancel;
    case MsgButtons::YesNo: return MsgResult::No;
    }
    // Reached only by a value outside the enum; the switch covers each named one.
    return MsgResult::Cancel;
}

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    result.options = DefaultStartupOptions();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            // Parsing goes on after this, so an unknown argument later in the line still sets the
            // error.
            result.help = true;
        } else if (argument == QStringLiteral("--version")) {
            result.version = true;
        } else if (argument == QStringLiteral("--quit-when-shown")) {
            result.quitWhenShown = true;
        } else if (argument == QStringLiteral("--demo")) {
            result.options.demo = true;
        } else if (argument == QStringLiteral("--port")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                // An error ends the parse at once, but the result keeps what earlier arguments
                // set; a caller has to look at the error before using the options.
                result.error = QStringLiteral("--port needs a path");
                return result;
            }
            // The increment also steps over the value: in "--port /dev/pts/3 --demo" the path is
            // stored and the loop goes on at "--demo".
            result.options.ports << arguments[++i];
        } else if (argument.startsWith(QStringLiteral("--port="))) {
            // "--port=" is 7 characters long, so "--port=/dev/pts/3" leaves "/dev/pts/3".
            const QString path = argument.mid(7);
            if (path.isEmpty()) {
                result.error = QStringLiteral("--port needs a path");
                return result;
            }
            result.options.ports << path;
        } else {
            result.error = QStringLiteral("unknown argument: ") + argument;
            return result;
        }
    }
    return result;
}

std::unique_ptr<TForm1> CreateForms(const StartupOptions& options)
{
    auto form1 = std::make_unique<TForm1>();
    PortSources ports;
    ports.systemPorts = options.systemPorts;
    ports.extraPaths = options.ports;
    ports.pluggable = options.pluggablePorts;
    ports.listSystemPorts = options.listSystemPorts;
    ports.opens = options.systemPortOpens;
    QString demoFailure;
    if (options.demo) {
        try {
            auto demo = std::make_unique<sim::DemoDevice>(
                sim::DemoDevice::DemoOptions(),
                options.demoInProcess ? sim::DemoLine::InProcess : sim::DemoLine::Default);
            ports.demoLocation = QString::fromStdString(demo->PortPath());
            form1->SetDemoDevice(std::move(demo));
        } catch (const std::exception& error) {
            demoFailure = QString::fromUtf8(error.what());
        }
    }
    auto form2 = std::make_unique<TForm2>(form1->Context(), ports);
    auto form3 = std::make_unique<TForm3>(form1.get(), form2.get());
    auto form5 = std::make_unique<TForm5>(form1.get(), form2.get());
    auto form6 = std::make_unique<TForm6>();
    auto form7 = std::make_unique<TForm7>();
    form1->AttachForms(std::move(form2), std::move(form3), std::move(form5), std::move(form6),
                       std::move(form7));
    form1->TabSheet_update->SetSupportEmail(options.supportEmail);
    auto* online = new OnlineChecks(
        options.web,
        {options.serverBaseUrl, options.supportPortalUrl, options.supportEmail,
         options.installerFile},
        form1.get());
    form1->Form7()->Attach(form1->Context(), *online);
    form1->TabSheet_update->AttachOnline(online, form1->Form7());
    new OnlineActions(*form1, *online);
    form1->show();
    if (!demoFailure.isEmpty())
        ShowMessageBox(form1.get(),
                       QStringLiteral("The demo device could not be started.\r\n") + demoFailure,
                       MsgKind::Error, MsgButtons::Ok);
    const std::string left = LeftFilesMessage(form1->FilesLeftAtStartUp());
    if (!left.empty())
        ShowMessageBox(form1.get(), QString::fromStdString(left), MsgKind::Information,
                       MsgButtons::Ok);
    return form1;
}

}  // namespace tv
