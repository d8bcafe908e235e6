// A capture file saved as a candump log, for the Linux CAN tools.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTimeZone>
#include <algorithm>
#include <memory>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "app/Windows.h"
#include "canmon/CanBusPage.h"
#include "canmon/CandumpLog.h"
#include "canmon/CaptureTime.h"
#include "link/Delay.h"

namespace tv {

void CanBusPage::ExportCandumpClick()
{
    FileDialogRequest open;
    open.title = QStringLiteral("Capture file to export");
    open.directory = QString::fromStdString(context_.settings->values.DIR_CAN_LOG);
    open.filter = QStringLiteral("Orvex log file (*.log)");
    open.defaultSuffix = QStringLiteral("log");
    const QString source = GetOpenFileName(this, open);
    if (source.isEmpty())
        return;
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        ShowMessageBox(this,
                       QStringLiteral("The capture file cannot be read:\r\n%1\r\n%2")
                           .arg(QDir::toNativeSeparators(source),
                                in.isOpen() ? in.errorString() : QStringLiteral("No such file.")),
                       MsgKind::Error, MsgButtons::Ok);
        return;
    }

    FileDialogRequest save;
    save.title = QStringLiteral("Save as candump log");
    save.directory = QFileInfo(source).absolutePath();
    save.fileName = QFileInfo(source).completeBaseName() + QStringLiteral("-candump.log");
    save.filter = QStringLiteral("candump log (*.log)");
    save.defaultSuffix = QStringLiteral("log");
    save.confirmOverwrite = true;
    const QString target = GetSaveFileName(this, save);
    if (target.isEmpty())
        return;

    // The new file appears under its name only when whole; Cancel or a failure leaves whatever
    // was there before.
    QSaveFile out(target);
    const auto saveFailed = [&] {
        ShowMessageBox(this,
                       QStringLiteral("The candump log cannot be saved to\r\n%1\r\n%2")
                           .arg(QDir::toNativeSeparators(target), out.errorString()),
                       MsgKind::Error, MsgButtons::Ok);
    };
    if (!out.open(QIODevice::WriteOnly)) {
        saveFailed();
        return;
    }
    // A capture of a long drive runs to gigabytes: it is converted and written a piece at a time,
    // with a progress bar the user can cancel, never held whole in memory.
    std::unique_ptr<QProgressDialog> progress;
    if (in.size() > CandumpExportProgressBytes) {
        progress.reset(NewProgressDialog(this, QStringLiteral("CandumpExportProgress"),
                                         QStringLiteral("Export candump log"), 420));
        progress->setLabelText(QStringLiteral("Saving %1 ...").arg(QFileInfo(target).fileName()));
        progress->setRange(0, 1000);
        progress->show();
    }
    std::string text;
    CandumpExportCounts counts;
    std::int64_t offset = 0;
    bool first = true;
    const auto flush = [&] {
        const bool written = out.write(text.data(), static_cast<qint64>(text.size())) ==
                             static_cast<qint64>(text.size());
        text.clear();
        return written;
    };
    while (!in.atEnd()) {
        const QByteArray line = in.readLine(4096);
        const std::string_view view(line.constData(), static_cast<std::size_t>(line.size()));
        if (first && CaptureLineMicros(view)) {
            offset = CaptureUtcOffsetSeconds(view);
            first = false;
        }
        const CandumpExportCounts part = CaptureTextToCandump(view, offset, text);
        counts.written += part.written;
        counts.service += part.service;
        counts.notFrames += part.notFrames;
        if (text.size() < 64 * 1024)
            continue;
        if (!flush()) {
            saveFailed();
            return;
        }
        if (progress) {
            progress->setValue(static_cast<int>(in.pos() * 1000 / std::max<qint64>(1, in.size())));
            ProcessMessages();
            if (progress->wasCanceled()) {
                out.cancelWriting();
                return;
            }
        }
    }
    progress.reset();
    if (!flush() || !out.commit()) {
        saveFailed();
        return;
    }
    ShowMessageBox(this,
                   QString::fromStdString(CandumpExportSummary(
                       counts, QDir::toNativeSeparators(target).toStdString())),
                   MsgKind::Information, MsgButtons::Ok);
}

}  // namespace tv
