// The command line's firmware upload.
#include <QFileInfo>

#include "BuildSettings.h"
#include "cli/Cli.h"
#include "cli/CliReport.h"
#include "cli/Interrupt.h"
#include "link/DeviceLink.h"
#include "update/UploadSequence.h"

namespace tv::cli {

int RunUpload(const Options& options, const Console& console)
{
    const QFileInfo info(options.file);
    if (!info.exists() || info.isDir() || !info.isReadable()) {
        console.Error("cannot read " + options.file.toStdString());
        return ExitUsage;
    }
    Session session;
    if (!session.Open(options, console))
        return ExitDevice;
    session.RestoreFmsMode();
    // A half-sent image leaves the device in its bootloader: Ctrl-C waits for the upload's end.
    CatchInterrupts();
    SetInterruptNote(
        "the upload goes on: stopping it now would leave the device in its bootloader");
    ConsoleReport report(console);
    UploadSequence upload(session.Link(), report);
    UploadRequest request;
    request.path = options.file;
    request.userRate = options.baud;
    request.supportEmail = build::SupportEmail;
    const UploadResult result = upload.Run(request);
    switch (result.outcome) {
    case UploadOutcome::Success: return ExitOk;
    case UploadOutcome::FileMissing:
    case UploadOutcome::FileUnreadable:
    case UploadOutcome::FileRefused: return ExitUsage;
    case UploadOutcome::PortLost:
        if (!session.LostMessage().isEmpty())
            console.Error(session.LostMessage().toStdString());
        return ExitDevice;
    default:
        // The reasons went out as log lines; the error line says that it failed.
        console.Error("the upload did not complete");
        return ExitDevice;
    }
}

}  // namespace tv::cli
