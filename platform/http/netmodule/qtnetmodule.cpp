// SPDX-License-Identifier: GPL-3.0-or-later
// The network module: one exchange at a time over a QTcpSocket or QSslSocket, waited for in a
// local event loop so the window keeps painting.
#include "netmodule.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QSslSocket>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <type_traits>

namespace {

using Mq::Platform::Http::NetModule::Outcome;
using Mq::Platform::Http::NetModule::Receiver;
using Mq::Platform::Http::NetModule::SocketFailure;
using Mq::Platform::Http::NetModule::Transport;

// RemoteHostClosedError never comes here: exchange counts it as the server's close, not a failure.
SocketFailure failureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::SocketTimeoutError:
        return SocketFailure::Timeout;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return SocketFailure::Unreachable;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return SocketFailure::Secure;
    default:
        return SocketFailure::Other;
    }
}

class QtTransport final : public Transport
{
public:
    bool supportsTls() const override { return QSslSocket::supportsSsl(); }

    bool isLoopback(const char *host) const override
    {
        const QHostAddress address(QString::fromUtf8(host));
        return !address.isNull() && address.isLoopback();
    }

    Outcome exchange(const char *host, int port, bool secure, const char *request,
                     int64_t requestSize, int timeoutMs, Receiver *receiver) override
    {
        // The socket is held through its QTcpSocket base; only the TLS branch below casts back to
        // QSslSocket.
        std::unique_ptr<QTcpSocket> socket =
            secure ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
        // The request is copied because it is written later, once the connection is ready.
        const QByteArray bytes(request, qsizetype(requestSize));
        // Reset so a cancel() between exchanges does not end the next one.
        m_cancelled = false;
        Outcome outcome;
        QEventLoop loop;
        bool over = false;
        // A socket may tell of its end before the loop runs; the loop then does not start.
        auto finish = [&] {
            over = true;
            loop.quit();
        };
        // Each readyRead hands over everything buffered; the receiver refusing more ends the loop
        // even while the socket stays open.
        auto read = [&] {
            const QByteArray got = socket->readAll();
            if (!receiver->received(got.constData(), got.size()))
                finish();
        };
        // Every handler has the loop as its context object, so socket->disconnect(&loop) below
        // removes them all at once.
        QObject::connect(socket.get(), &QAbstractSocket::readyRead, &loop, read);
        QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, [&] {
            outcome.closed = true;
            finish();
        });
        QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop,
                         [&](QAbstractSocket::SocketError error) {
                             // The server's close is the end of some answers, not a failure.
                             if (error == QAbstractSocket::RemoteHostClosedError)
                                 outcome.closed = true;
                             else
                                 outcome.failure = failureOf(error);
                             finish();
                         });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            outcome.timedOut = true;
            finish();
        });
        // The request is written only once the channel is ready: after the TLS handshake when
        // secure, after connecting otherwise.
        if (secure) {
            auto *ssl = static_cast<QSslSocket *>(socket.get());
            QObject::connect(ssl, &QSslSocket::encrypted, &loop, [&] { socket->write(bytes); });
            ssl->connectToHostEncrypted(QString::fromUtf8(host), quint16(port));
        } else {
            QObject::connect(socket.get(), &QAbstractSocket::connected, &loop,
                             [&] { socket->write(bytes); });
            socket->connectToHost(QString::fromUtf8(host), quint16(port));
        }
        // Started after connecting begins, so the single deadline covers lookup, handshake and the
        // whole answer.
        deadline.start(timeoutMs);
        // Published only while the loop runs so cancel() can reach them, and cleared before these
        // locals go away.
        m_socket = socket.get();
        m_loop = &loop;
        // A quit() that came before exec() would be lost, and the loop would wait until the
        // deadline.
        if (!over)
            loop.exec();
        m_loop = nullptr;
        m_socket = nullptr;
        deadline.stop();
        outcome.cancelled = m_cancelled;
        // Bytes that came with the close are part of the answer.
        if (!outcome.cancelled && !outcome.timedOut) {
            // Handed even when the receiver already had enough, as netmodule.h promises.
            const QByteArray rest = socket->readAll();
            receiver->received(rest.constData(), rest.size());
        }
        // The handlers go before abort() so that no signal abort() emits reaches the lambdas.
        socket->disconnect(&loop);
        socket->abort();
        return outcome;
    }

    void cancel() override
    {
        // Outside an exchange only the flag is set, and the next exchange clears it.
        m_cancelled = true;
        if (m_socket)
            m_socket->abort();
        if (m_loop)
            m_loop->quit();
    }

private:
    QTcpSocket *m_socket = nullptr; // of the running exchange
    QEventLoop *m_loop = nullptr;
    bool m_cancelled = false;
};

} // namespace

// Unmangled and exported under the name CreateTransportName holds, so the loader can look it up;
// the caller owns the new transport.
extern "C" __attribute__((visibility("default"))) Transport *mq_net_transport_v1()
{
    return new QtTransport;
}

// Stops the build if the entry point's type no longer matches CreateTransport.
static_assert(
    std::is_same_v<decltype(&mq_net_transport_v1), Mq::Platform::Http::NetModule::CreateTransport>);
