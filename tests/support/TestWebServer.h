#pragma once
// A small web server on 127.0.0.1 for the tests: https with the test authority's certificate (or
// a chosen other one), or plain http. Each path answers as the test set it; every request is
// recorded. It runs on the test's own event loop, so a client that held the thread would never be
// answered.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace tv::test {

struct WebRoute {
    enum class Mode {
        Whole,       // headers and the whole body
        Stall,       // reads the request and never answers
        HoldAfter,   // headers and the first `sent` bytes, then nothing more
    };
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The Content-Length sent; -1 for the body's size, -2 for none (the body ends at the close).
    qint64 announced = -1;
    Mode mode = Mode::Whole;
    qint64 sent = 0;
};

struct WebRequestSeen {
    QByteArray path;
    QByteArray userAgent;
};

enum class ServerCertificate { Trusted, OtherHost, Stranger };

// The folder of the committed test certificates (tests/net/data/make-certificates.sh).
QString TestCertificateFolder();
// The authority that the program trusts in the tests, through its start-up options only.
QList<QSslCertificate> TestAuthority();

class TestWebServer : public QObject {
    Q_OBJECT
public:
    // https with `certificate`, or plain http when tls is false.
    explicit TestWebServer(bool tls = true,
                           ServerCertificate certificate = ServerCertificate::Trusted);
    ~TestWebServer() override;

    // "https://127.0.0.1:PORT" (or http), without a trailing slash.
    QString BaseUrl() const;
    void Route(const QByteArray& path, const WebRoute& route) { routes_[path] = route; }
    void Text(const QByteArray& path, const QByteArray& body, int status = 200);

    QList<WebRequestSeen> requests;
    QList<QByteArray> Paths() const;
    // Connections whose TLS handshake failed (an untrusted certificate is refused by the client).
    int handshakeFailures = 0;

private:
    void Serve(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const QByteArray& request);

    bool tls_;
    std::unique_ptr<QTcpServer> server_;
    QMap<QByteArray, WebRoute> routes_;
};

}  // namespace tv::test
