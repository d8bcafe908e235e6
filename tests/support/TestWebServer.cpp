/*
 * Serves scripted answers over HTTP or TLS on the loopback address. Each accepted socket goes to
 * Serve, which gathers bytes until the headers are complete; Answer then records the request and
 * writes the route stored for its path. Routes are looked up at that moment, so a test can change
 * one between requests. Requests and routes are shared by all connections without a lock, so use
 * them from the server's own thread.
 */
#include "support/TestWebServer.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace tv::test {

namespace {

QByteArray ReadData(const QString& name)
{
    QFile file(TestCertificateFolder() + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

const char* FileStem(ServerCertificate certificate)
{
    switch (certificate) {
    case ServerCertificate::Trusted: return "server";
    case ServerCertificate::OtherHost: return "other-host";
    case ServerCertificate::Stranger: return "stranger";
    }
    return "server";
}

QByteArray ReasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

QString TestCertificateFolder()
{
    return QStringLiteral(TV_TEST_CERTIFICATES);
}

QList<QSslCertificate> TestAuthority()
{
    return QSslCertificate::fromData(ReadData(QStringLiteral("test-ca.pem")), QSsl::Pem);
}

TestWebServer::TestWebServer(bool tls, ServerCertificate certificate) : tls_(tls)
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        const QString stem = QString::fromLatin1(FileStem(certificate));
        config.setLocalCertificateChain(QSslCertificate::fromData(
            ReadData(stem + QStringLiteral(".pem")), QSsl::Pem));
        // The key is read as an elliptic-curve key; one of another algorithm would come out null,
        // which the check below reports.
        config.setPrivateKey(
            QSslKey(ReadData(stem + QStringLiteral(".key")), QSsl::Ec, QSsl::Pem));
        EXPECT_FALSE(config.privateKey().isNull());
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        connect(server.get(), &QSslServer::errorOccurred, this,
                [this](QSslSocket*, QAbstractSocket::SocketError) { ++handshakeFailures; });
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    // Port 0 lets the system pick a free port, so BaseUrl has a usable one only after this call.
    EXPECT_TRUE(server_->listen(QHostAddress::LocalHost, 0));
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Takes every waiting connection, since several may be queued by the time this runs.
        while (QTcpSocket* socket = server_->nextPendingConnection())
            Serve(socket);
    });
}

// Defined here because the header only forward-declares QTcpServer, and unique_ptr needs the full
// type to delete it.
TestWebServer::~TestWebServer() = default;

QString TestWebServer::BaseUrl() const
{
    return (tls_ ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(server_->serverPort());
}

void TestWebServer::Text(const QByteArray& path, const QByteArray& body, int status)
{
    WebRoute route;
    route.status = status;
    route.body = body;
    Route(path, route);
}

QList<QByteArray> TestWebServer::Paths() const
{
    QList<QByteArray> paths;
    for (const WebRequestSeen& seen : requests)
        paths << seen.path;
    return paths;
}

void TestWebServer::Serve(QTcpSocket* socket)
{
    socket->setParent(this);
    // The handler owns the buffer, which keeps a request's pieces together when it arrives in
    // several reads.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        if (buffer->contains("\r\n\r\n"))
            return;  // answered already
        *buffer += socket->readAll();
        // The blank line ends the headers; a request body is not waited for.
        if (buffer->contains("\r\n\r\n"))
            Answer(socket, *buffer);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void TestWebServer::Answer(QTcpSocket* socket, const QByteArray& request)
{
    const QList<QByteArray> lines = request.split('\n');
    // For "GET /a?x=1 HTTP/1.1" the path is the second word, "/a?x=1", query included, and routes
    // must match it exactly. A malformed line gives an empty path, not a crash, because value()
    // checks the range.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    WebRequestSeen seen;
    seen.path = first.value(1);
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("user-agent:"))
            seen.userAgent = line.mid(11).trimmed();
    requests << seen;

    WebRoute route;
    if (auto found = routes_.constFind(seen.path); found != routes_.constEnd()) {
        route = *found;
    } else {
        route.status = 404;
        route.body = "<html><body>404 Not Found</body></html>";
    }
    // The request is already recorded, and the socket stays open until the client gives up.
    if (route.mode == WebRoute::Mode::Stall)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' +
                      ReasonOf(route.status) + "\r\nConnection: close\r\n";
    // A positive value is sent as it stands: with a 10-byte body and 50 announced, the client sees
    // the connection close 40 bytes short.
    if (route.announced != -2)
        head += "Content-Length: " +
                QByteArray::number(route.announced == -1 ? route.body.size() : route.announced) +
                "\r\n";
    for (const auto& [name, value] : route.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    // With a 1000-byte body, sent at 300 and the default length, the client is promised 1000
    // bytes, gets 300 and is left waiting on an open connection.
    if (route.mode == WebRoute::Mode::HoldAfter) {
        socket->write(head + route.body.left(route.sent));
        socket->flush();
        return;
    }
    socket->write(head + route.body);
    // Qt closes the socket only after the pending bytes are written, so the answer is not cut off.
    socket->disconnectFromHost();
}

}  // namespace tv::test
