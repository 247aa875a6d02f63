// SPDX-License-Identifier: GPL-3.0-or-later
// One HTTP GET at a time, waited for in a local event loop so the window keeps painting and its
// Stop buttons work. Every answer is outside input: its size is bounded, a redirect is refused, and
// a failure is told in a text of our own that never holds the address (addresses may carry a
// service key), so callers may show it and log it.
// Ownership: plain object; GUI or any thread with an event loop, one call at a time.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

namespace Mq::Platform::Http {

namespace NetModule {
class Transport;
}

struct HttpResult
{
    bool ok = false;    // a complete 2xx answer
    int httpStatus = 0; // 0 when no answer came
    QByteArray body;    // the bytes received (also of an error answer), at most the bound
    QString text;       // body decoded as the charset the Content-Type names, else UTF-8
    QString errorText;  // empty when ok
};

// HTTPS anywhere, or plain HTTP to this machine only (decided by the network module: when it
// cannot be loaded, plain HTTP only to "localhost").
bool IsAllowedUrl(const QUrl &url);
// The body as text in the named charset (UTF-8 when none or unknown).
QString DecodeBody(const QByteArray &body, const QByteArray &contentType);

class HttpClient final
{
public:
    static constexpr qint64 DefaultMaxBody = 256 * 1024;

    explicit HttpClient(qint64 maxBodyBytes = DefaultMaxBody);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // timeoutMs bounds the whole transfer. An address IsAllowedUrl refuses is not requested.
    HttpResult get(const QUrl &url, int timeoutMs);
    // Ends a running get (from a slot or timer inside its loop); it fails with "Cancelled.".
    void cancel();

private:
    // From the network module, loaded at the first get: a run that asks no server never maps
    // Qt Network. A module that cannot be loaded fails the get with the reason.
    std::unique_ptr<NetModule::Transport> m_transport;
    qint64 m_maxBody;
};

} // namespace Mq::Platform::Http
