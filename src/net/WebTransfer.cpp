/*
 * Turns one network reply into a single result: a text, a saved file or just a status check.
 * Headers and incoming data are held against a size cap as they arrive, and the finished reply is
 * checked for status and length before it counts as a success. Success, failure and cancelling all
 * end in Finish, which marks the transfer done, drops an uncommitted file, aborts the reply,
 * reports and schedules deletion. A request refused before it starts is answered by a small
 * separate reply class instead.
 */
#include "net/WebTransfer.h"

#include <QDir>
#include <QNetworkReply>
#include <algorithm>

namespace tv {

namespace {

QString SizeText(qint64 bytes)
{
    return QString::number(bytes) + QStringLiteral(" bytes");
}

// "The file <path> could not be <what>: <why>".
QString FileFailure(const QString& path, const char* what, const QString& why)
{
    return QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" could not be ") + QString::fromLatin1(what) + QStringLiteral(": ") +
           why;
}

// Why the file took fewer bytes than it was given.
QString WriteProblem(const QSaveFile& file, qint64 written, qint64 given)
{
    // A file size limit shows as a short write or as a failed one that Qt cannot explain, which
    // way depends on how the data arrived; either way the reason is the same.
    if (written < 0 && file.error() != QFileDevice::NoError &&
        file.errorString() != QFile().errorString())
        return file.errorString();
    // A failed write returns -1 and is reported as 0 bytes taken.
    return QStringLiteral("only %1 of %2 bytes were taken; the disk may be full")
        .arg(std::max<qint64>(written, 0))
        .arg(given);
}

// The status line, or what the transfer layer says went wrong.
QString DescribeFailure(QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Status 200 can still come with an error, such as a connection lost during the body; then the
    // transfer layer's own text is used.
    if (status.isValid() && status.toInt() != 200) {
        QString text = QStringLiteral("The server answered with status ") +
                       QString::number(status.toInt());
        const QString reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        // The reason phrase is the server's text, so its length is limited before it goes into the
        // message.
        if (!reason.isEmpty())
            text += QStringLiteral(" (") + reason.left(80) + QStringLiteral(")");
        return text + QStringLiteral(" for ") + reply.url().toDisplayString();
    }
    return reply.errorString();
}

class FailedReply : public WebReply {
public:
    FailedReply(QObject* parent, const QString& error) : WebReply(parent)
    {
        // Reports from the event loop, because the caller can connect to Done only after it has
        // received this object. A Cancel before that reports at once, and the timer then does
        // nothing.
        QTimer::singleShot(0, this, [this, error] {
            if (cancelled_)
                return;
            WebResult result;
            result.error = error;
            Q_EMIT Done(result);
            deleteLater();
        });
    }
    void Cancel() override
    {
        if (cancelled_)
            return;
        cancelled_ = true;
        WebResult result;
        result.cancelled = true;
        result.error = QStringLiteral("Cancelled.");
        Q_EMIT Done(result);
        deleteLater();
    }

private:
    bool cancelled_ = false;
};

}  // namespace

WebReply* WebTransfer::Failed(QObject* parent, const QString& error)
{
    return new FailedReply(parent, error);
}

WebTransfer::WebTransfer(QNetworkReply* reply, TransferKind kind, const WebLimits& limits,
                         const QString& path)
    : WebReply(reply->manager()), reply_(reply), kind_(kind), limits_(limits)
{
    // Makes the reply a child, so that it is deleted together with this transfer.
    reply->setParent(this);
    timer_.setSingleShot(true);
    // For a text or a status check this limits the whole request, as the timer is started once.
    // For a file ReadyRead restarts it with every chunk written, so it limits only the time
    // without data.
    timer_.setInterval(kind == TransferKind::File ? limits.downloadStallMs : limits.textTimeoutMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        Fail(QStringLiteral("The server did not answer within %1 seconds.")
                 .arg(timer_.interval() / 1000.0, 0, 'g', 3));
    });
    if (kind == TransferKind::File) {
        file_ = std::make_unique<QSaveFile>(path);
        // Without a temporary file beside the target, open() fails; the fallback would write
        // straight into the target and could leave it half written.
        file_->setDirectWriteFallback(false);
        if (!file_->open(QIODevice::WriteOnly)) {
            const QString error = file_->errorString();
            file_.reset();
            // Not from inside the constructor: the caller connects to Done first.
            QTimer::singleShot(0, this, [this, path, error] {
                FailWithFile(FileFailure(path, "created", error));
            });
            // The reply's signals stay unconnected and the timer unstarted, so nothing touches the
            // missing file_ before the failure is reported; Finish then aborts the reply.
            return;
        }
    }
    connect(reply, &QNetworkReply::readyRead, this, &WebTransfer::ReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &WebTransfer::HeadersArrived);
    connect(reply, &QNetworkReply::finished, this, &WebTransfer::Finished);
    timer_.start();
}

WebTransfer::~WebTransfer()
{
    // An unfinished QSaveFile removes its temporary file when it goes.
    if (file_)
        file_->cancelWriting();
}

qint64 WebTransfer::Cap() const
{
    return kind_ == TransferKind::File ? limits_.maxFileBytes : limits_.maxTextBytes;
}

void WebTransfer::HeadersArrived()
{
    // Other statuses are left to Finished, which reports the status instead of a size.
    if (!reply_ || kind_ == TransferKind::Status || reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    bool known = false;
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // Ends an oversized transfer before its body is fetched. A server that announces no length is
    // caught by the count in ReadyRead.
    if (known && announced > Cap())
        Fail(QStringLiteral("The server announced %1, more than the %2 allowed.")
                 .arg(SizeText(announced), SizeText(Cap())));
}

void WebTransfer::ReadyRead()
{
    if (!reply_ || done_)
        return;
    // Read even when the bytes are dropped, so that an unwanted body does not pile up in the
    // reply.
    const QByteArray chunk = reply_->readAll();
    // An error page is never kept: only the final answer's body counts.
    if (kind_ == TransferKind::Status ||
        reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    received_ += chunk.size();
    // Checked before the chunk is stored: with a cap of 65536 and 65000 bytes received, a chunk of
    // 1000 fails and is not kept.
    if (received_ > Cap()) {
        Fail(QStringLiteral("The server sent more than the %1 allowed.").arg(SizeText(Cap())));
        return;
    }
    if (kind_ == TransferKind::Text) {
        text_ += chunk;
    } else if (kind_ == TransferKind::File) {
        if (const qint64 written = file_->write(chunk); written != chunk.size()) {
            FailWithFile(FileFailure(file_->fileName(), "written",
                                     WriteProblem(*file_, written, chunk.size())));
            return;
        }
        // Told from the bytes themselves: Qt's own progress signal is rationed in time and
        // misses the last bytes before a pause.
        timer_.start();
        bool known = false;
        const qint64 total =
            reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Comes last because a slot may call Cancel, after which file_ is gone.
        Q_EMIT Progress(received_, known ? total : -1);
    }
}

void WebTransfer::Finished()
{
    if (done_ || !reply_)
        return;
    // Takes the bytes that arrived with the end of the reply. This can itself fail, on the cap or
    // on a write, hence the second check of done_.
    ReadyRead();
    if (done_)
        return;
    if (cancelled_ || !failure_.isEmpty()) {
        WebResult result;
        result.cancelled = cancelled_;
        result.error = cancelled_ ? QStringLiteral("Cancelled.") : failure_;
        result.fileFailed = !cancelled_ && fileFailed_;
        Finish(result);
        return;
    }
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply_->error() != QNetworkReply::NoError || status != 200) {
        Fail(DescribeFailure(*reply_));
        return;
    }
    bool known = false;
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // A status check counts no bytes, so its length is not compared. For the others, 3000 received
    // of 5000 announced is a broken transfer.
    if (known && announced != received_ && kind_ != TransferKind::Status) {
        Fail(QStringLiteral("The transfer broke off after %1 of %2.")
                 .arg(SizeText(received_), SizeText(announced)));
        return;
    }
    // The commit renames the temporary file to its final path, so it comes after all the other
    // checks.
    if (kind_ == TransferKind::File && !file_->commit()) {
        // The message reads the name and the error from file_, so it is built before the reset.
        const QString error = FileFailure(file_->fileName(), "saved", file_->errorString());
        file_.reset();
        FailWithFile(error);
        return;
    }
    file_.reset();
    WebResult result;
    result.ok = true;
    result.text = text_;
    Finish(result);
}

void WebTransfer::Fail(const QString& error)
{
    if (done_)
        return;
    // The first failure is the one reported; a later one does not replace its text.
    if (failure_.isEmpty())
        failure_ = error;
    WebResult result;
    result.error = failure_;
    result.fileFailed = fileFailed_;
    Finish(result);
}

void WebTransfer::FailWithFile(const QString& error)
{
    if (done_)
        return;
    // Set before Fail, which copies the flag into the result.
    if (failure_.isEmpty())
        fileFailed_ = true;
    Fail(error);
}

void WebTransfer::Cancel()
{
    if (done_)
        return;
    cancelled_ = true;
    WebResult result;
    result.cancelled = true;
    result.error = QStringLiteral("Cancelled.");
    Finish(result);
}

void WebTransfer::Finish(WebResult result)
{
    // Set before anything else, so that a call coming back in during the steps below returns at
    // once.
    done_ = true;
    timer_.stop();
    if (file_) {
        file_->cancelWriting();
        file_.reset();
    }
    if (reply_) {
        // abort() can emit finished immediately; disconnecting first keeps that from reaching
        // Finished.
        reply_->disconnect(this);
        reply_->abort();
    }
    Q_EMIT Done(result);
    // Deferred, because this often runs inside a signal from the reply or the timer, both of which
    // are deleted with this object.
    deleteLater();
}

}  // namespace tv
