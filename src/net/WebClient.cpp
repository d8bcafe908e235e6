#include "net/WebClient.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThreadPool>

#include "link/Platform.h"
#include "net/WebTransfer.h"

namespace tv {

namespace {

// The system's proxy settings for this client alone, not for the whole process.
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return systemProxyForQuery(query);
    }
};

constexpr int MaxRedirects = 5;

}  // namespace

WebClient::WebClient(const WebLimits& limits, QObject* parent)
    : QObject(parent), limits_(limits), manager_(new QNetworkAccessManager(this))
{
    // No cache is set: every request goes to the server.
    if (limits_.systemProxy)
        manager_->setProxyFactory(new SystemProxies);
    else
        manager_->setProxy(QNetworkProxy::NoProxy);
}

WebClient::~WebClient() = default;

void WebClient::PrepareTls()
{
    // Qt loads its TLS backend once per process behind its own lock, and its network classes are
    // reentrant: Qt's own HTTP thread starts TLS sockets off the GUI thread. A request made while
    // this still runs waits for the same lock, no longer than without this.
    if (LoadTlsAhead())
        QThreadPool::globalInstance()->start([] { QSslSocket::supportsSsl(); });
}

WebReply* WebClient::GetText(const QUrl& url)
{
    return Start(url, TransferKind::Text, {});
}

WebReply* WebClient::GetStatus(const QUrl& url)
{
    return Start(url, TransferKind::Status, {});
}

WebReply* WebClient::GetFile(const QUrl& url, const QString& path)
{
    return Start(url, TransferKind::File, path);
}

WebReply* WebClient::Start(const QUrl& url, TransferKind kind, const QString& path)
{
    // Over plain http a man in the middle could choose the version, the list and the file.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return WebTransfer::Failed(manager_, QStringLiteral("Only https addresses are used: ") +
                                                 url.toDisplayString());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("iTarnivolator"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!limits_.extraAuthorities.isEmpty())
        tls.addCaCertificates(limits_.extraAuthorities);
    request.setSslConfiguration(tls);
    return new WebTransfer(manager_->get(request), kind, limits_,
                           path);
}

}  // namespace tv
