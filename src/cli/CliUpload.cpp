// The command line's firmware upload.
#include <QFileInfo>

#include "BuildSettings.h"
#include "cli/Cli.h"
#include "cli/CliReport.h"
#include "cli/CliReportLine.h"
#include "cli/Interrupt.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
#include "update/UploadSequence.h"

namespace tv::cli {

int RunUpload(const Options& options, const Console& console)
{
    const QFileInfo info(options.file);
    if (!info.exists() || info.isDir() || !info.isReadable()) {
        console.Error("cannot read " + options.file.toStdString());
        NoteFailure(options, Outcome::BadInput, "cannot read " + options.file.toStdString());
        return ExitUsage;
    }
    Note(options, [&](DeviceRecord& r) { r.sha256 = FileSha256(options.file); });
    Session session;
    if (!session.Open(options, console))
        return ExitDevice;
    session.RestoreFmsMode();
    ConsoleReport report(console);
    UploadSequence upload(session.Link(), report);
    UploadRequest request;
    request.path = options.file;
    request.userRate = session.Link().Session.Rate();
    request.supportEmail = build::SupportEmail;
    // Ctrl-C stops the upload before its first erase; after it, a half-sent image would leave
    // the device in its bootloader, so the upload goes on and says why.
    OperationRunner runner(&session.Link(), nullptr);
    runner.StopRefused = [&console](std::string_view reason) {
        console.Note("note: " + OneLine(reason));
    };
    StopOnInterrupt stop(runner);
    UploadResult result;
    runner.Run("upload", Stoppable::Yes, [&] {
        result = upload.Run(request);
        return result.result;
    });
    Note(options, [&](DeviceRecord& r) {
        r.SetVersionLine(result.probedVersion);
        if (result.device)
            r.generation = result.device->generation;
        r.outcome = result.result.outcome;
        r.message = result.result.outcome == Outcome::PortLost
                        ? session.LostMessage().toStdString()
                        : result.outcome == UploadOutcome::Success ? std::string()
                                                                   : result.result.message;
    });
    switch (result.outcome) {
    case UploadOutcome::Success: return ExitOk;
    case UploadOutcome::Stopped: console.Error(result.result.message); return ExitDevice;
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
