// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpclient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace Mq::Platform::Http {

bool IsAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QString DecodeBody(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset;
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', QByteArray());
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

HttpClient::HttpClient(qint64 maxBodyBytes)
    : m_manager(std::make_unique<QNetworkAccessManager>()), m_maxBody(maxBodyBytes)
{}

HttpClient::~HttpClient() = default;

void HttpClient::cancel()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

HttpResult HttpClient::get(const QUrl &url, int timeoutMs)
{
    HttpResult result;
    if (!IsAllowedUrl(url)) {
        result.errorText = QStringLiteral("The address is not a secure (https) address.");
        return result;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    m_cancelled = false;
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    bool timedOut = false, tooLarge = false;
    QByteArray body;
    auto drop = [&] {
        tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBody)
            drop();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (tooLarge)
            return;
        body += reply->read(m_maxBody + 1 - body.size());
        if (body.size() > m_maxBody)
            drop();
    });
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    if (!tooLarge && reply->isOpen())
        body += reply->read(m_maxBody + 1 - body.size());
    if (body.size() > m_maxBody)
        tooLarge = true;
    m_reply = nullptr;

    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    delete reply;
    body.truncate(m_maxBody);
    result.body = body;
    result.text = DecodeBody(body, contentType);

    if (m_cancelled)
        result.errorText = QStringLiteral("Cancelled.");
    else if (tooLarge)
        result.errorText = QStringLiteral("The server's answer is too large.");
    else if (timedOut || error == QNetworkReply::OperationCanceledError ||
             error == QNetworkReply::TimeoutError)
        result.errorText = QStringLiteral("The server did not answer in time.");
    else if (result.httpStatus >= 300 && result.httpStatus < 400)
        result.errorText =
            QStringLiteral("The server sent the request elsewhere (HTTP %1); it was not followed.")
                .arg(result.httpStatus);
    else if (result.httpStatus >= 400)
        result.errorText =
            QStringLiteral("The server answered with an error (HTTP %1).").arg(result.httpStatus);
    else if (error == QNetworkReply::ConnectionRefusedError ||
             error == QNetworkReply::HostNotFoundError ||
             error == QNetworkReply::TemporaryNetworkFailureError ||
             error == QNetworkReply::NetworkSessionFailedError ||
             error == QNetworkReply::UnknownNetworkError)
        result.errorText = QStringLiteral("The server could not be reached.");
    else if (error == QNetworkReply::SslHandshakeFailedError)
        result.errorText = QStringLiteral("The secure connection to the server failed.");
    else if (error != QNetworkReply::NoError ||
             (length.isValid() && length.toLongLong() != body.size()))
        result.errorText = QStringLiteral("The server's answer was cut short or broken.");
    else if (result.httpStatus < 200)
        result.errorText = QStringLiteral("The server's answer could not be read.");
    result.ok = result.errorText.isEmpty();
    return result;
}

} // namespace Mq::Platform::Http
