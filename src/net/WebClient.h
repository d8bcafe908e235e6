#pragma once
// The program's one web client: gets a short text or a file over https, always asynchronously,
// with time limits and size caps, and never trusts what it cannot verify.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace tv {
enum class TransferKind;
}

namespace tv {

struct WebLimits {
    // Trusted besides the system's authorities: a test's own authority, never a user's file.
    QList<QSslCertificate> extraAuthorities;
    bool systemProxy = true;
    int textTimeoutMs = 10000;      // connect and transfer of a text or a status check
    int downloadStallMs = 60000;    // a download that receives nothing for this long ends
    qint64 maxTextBytes = 64 * 1024;
    qint64 maxFileBytes = 32 * 1024 * 1024;
};

struct WebResult {
    bool ok = false;
    bool cancelled = false;
    QString error;   // the description shown to the user when not ok
    // The file could not be created, written or kept: the fault lies on this computer, and the
    // description names the file.
    bool fileFailed = false;
    QByteArray text; // the body of a text request
};

// One request. It reports Done exactly once, from the event loop, then deletes itself.
class WebReply : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Ends the request; Done reports it cancelled.
    virtual void Cancel() = 0;

Q_SIGNALS:
    // Of a file: received and total bytes; total is -1 while unknown.
    void Progress(qint64 received, qint64 total);
    void Done(const tv::WebResult& result);
};

class WebClient : public QObject {
    Q_OBJECT
public:
    explicit WebClient(const WebLimits& limits, QObject* parent = nullptr);
    ~WebClient() override;

    const WebLimits& Limits() const { return limits_; }

    // Loads the TLS library on a worker thread, so that the first https request does not hold
    // the window while it loads. Call once the window is up.
    static void PrepareTls();

    // The body of `url`: status 200, at most maxTextBytes, within textTimeoutMs.
    WebReply* GetText(const QUrl& url);
    // Whether `url` answers with status 200; the body is dropped.
    WebReply* GetStatus(const QUrl& url);
    // Downloads `url` into `path`: status 200, the announced length, at most maxFileBytes. The
    // bytes go to a temporary file beside `path` that is renamed only when all is well, so no
    // partial file is ever left under `path`.
    WebReply* GetFile(const QUrl& url, const QString& path);

private:
    WebReply* Start(const QUrl& url, TransferKind kind, const QString& path);

    WebLimits limits_;
    QNetworkAccessManager* manager_;
};

}  // namespace tv
