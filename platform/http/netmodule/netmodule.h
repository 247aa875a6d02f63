// SPDX-License-Identifier: GPL-3.0-or-later
// All that the HTTP client and its network module share. The module carries one request's bytes
// over a Qt socket (TLS for HTTPS) and knows nothing of HTTP or of the program: the client loads
// it at its first request, so a run that asks no server never maps Qt Network, TLS or Kerberos.
// The version in the entry point's name keeps a module of another build out.
#pragma once

#include <cstdint>

namespace Mq::Platform::Http::NetModule {

// The client's side of one exchange, told from inside the exchange's event loop.
class Receiver
{
public:
    // The bytes that came; false when the answer is whole or cannot be taken further, which ends
    // the exchange.
    virtual bool received(const char *data, int64_t size) = 0;

protected:
    ~Receiver() = default;
};

// What ended an exchange; more than one may hold (a failure, then the close).
enum class SocketFailure {
    None,
    Timeout,     // the socket gave up waiting
    Unreachable, // refused, no such host, no network
    Secure,      // the TLS handshake failed
    Other,
};

struct Outcome
{
    bool closed = false;    // the server closed the connection
    bool timedOut = false;  // the time allowed passed
    bool cancelled = false; // cancel()
    SocketFailure failure = SocketFailure::None;
};

class Transport
{
public:
    virtual ~Transport() = default;
    // Whether TLS can be had at all (the system's TLS library).
    virtual bool supportsTls() const = 0;
    // host (as a URL holds it) is an address of this machine's loopback.
    virtual bool isLoopback(const char *host) const = 0;
    // Connects to host:port (TLS when secure), sends request once connected and hands what comes
    // to receiver until it has enough, the connection ends or fails, the time allowed passes or
    // cancel(); waits in a local event loop. Unless cancelled or timed out, what came with the
    // end is handed to receiver last (even when it had enough). One at a time.
    virtual Outcome exchange(const char *host, int port, bool secure, const char *request,
                             int64_t requestSize, int timeoutMs, Receiver *receiver) = 0;
    // Ends the running exchange (from a slot or timer inside its loop): cancelled.
    virtual void cancel() = 0;
};

// The module's one function: a new transport. Needs a Qt application object for its sockets.
using CreateTransport = Transport *(*)();
inline constexpr char CreateTransportName[] = "mq_net_transport_v1";

} // namespace Mq::Platform::Http::NetModule
