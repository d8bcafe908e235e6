#pragma once
// The request behind a WebReply: one QNetworkReply, its limits, and where its bytes go.
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <memory>

#include "net/WebClient.h"

class QNetworkReply;

namespace tv {

enum class TransferKind { Text, Status, File };

class WebTransfer : public WebReply {
    Q_OBJECT
public:
    // Takes `reply` over; `path` only for a file.
    WebTransfer(QNetworkReply* reply, TransferKind kind, const WebLimits& limits,
                const QString& path);
    ~WebTransfer() override;

    // A request that fails before it starts: Done comes from the event loop all the same.
    static WebReply* Failed(QObject* parent, const QString& error);

    void Cancel() override;

private:
    void ReadyRead();
    void HeadersArrived();
    void Finished();
    void Fail(const QString& error);
    // A failure of the file, not of the transfer.
    void FailWithFile(const QString& error);
    void Finish(WebResult result);
    qint64 Cap() const;

    QPointer<QNetworkReply> reply_;
    TransferKind kind_;
    WebLimits limits_;
    QTimer timer_;
    std::unique_ptr<QSaveFile> file_;
    QByteArray text_;
    qint64 received_ = 0;
    QString failure_;     // why we ended the request ourselves
    bool cancelled_ = false;
    bool fileFailed_ = false;  // failure_ is about the file
    bool done_ = false;
};

}  // namespace tv
