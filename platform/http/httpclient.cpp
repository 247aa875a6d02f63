// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpclient.h"

#include "netmodule.h"

#include <platform/modules/moduleloader.h>

#include <QStringDecoder>

#include <zlib.h>

#include <memory>

namespace Mq::Platform::Http {

namespace {

// The status line and headers together; a server sending more is not one we talk to.
constexpr qsizetype MaxHeadBytes = 64 * 1024;

// The HTTP/1.1 answer read from the connection's bytes as they come. The framing is ours, not the
// network library's: that library ends a chunked answer where the connection closes, as if it were
// whole, so an answer cut before its last chunk passed for a complete one. Here an answer is whole
// only when its framing says so: the announced length, the last (empty) chunk and its trailer, or,
// with neither, the server's close.
class AnswerReader
{
public:
    // The reader's position in the answer: Head until the final status line and headers are in,
    // then one body framing (Length, the four chunk states or UntilClose), ending in Done or
    // Broken, which no step ever leaves.
    enum class State {
        Head,
        Length,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailer,
        UntilClose,
        Done,
        Broken
    };

    explicit AnswerReader(qint64 maxBody) : m_maxBody(maxBody) {}

    // Takes the bytes that came; false once the answer is broken or larger than the bound.
    bool feed(const QByteArray &bytes)
    {
        // Bytes wait in m_buffer until a step can use them, so a size line or header split across
        // two reads is joined before it is parsed.
        m_buffer += bytes;
        // A step returns true only when it moved to a state that may use what is left in the
        // buffer; the loop stops when more bytes are needed or the answer has ended.
        while (step()) {
        }
        return m_state != State::Broken && !m_tooLarge;
    }
    // The server closed the connection: an answer framed only by that close is whole now.
    void closed()
    {
        // The close completes only an answer with neither length nor chunks; in any other state
        // the reader stays short of Done, and get reports it as cut short.
        if (m_state == State::UntilClose)
            m_state = State::Done;
    }

    State state() const { return m_state; }
    bool done() const { return m_state == State::Done; }
    // m_status is set only for a final answer (200 and above, or 101), so an interim 100 head does
    // not count as read.
    bool headRead() const { return m_status != 0; }
    bool tooLarge() const { return m_tooLarge; }
    int status() const { return m_status; }
    const QByteArray &contentType() const { return m_contentType; }
    const QByteArray &contentEncoding() const { return m_contentEncoding; }
    const QByteArray &body() const { return m_body; }

private:
    bool step()
    {
        switch (m_state) {
        case State::Head:
            return readHead();
        case State::Length: {
            // Takes at most what the length still announces; bytes past it stay in the buffer
            // unread. E.g. 10 announced, 4 in the buffer: 6 remain and the state stays Length.
            const qint64 take = std::min<qint64>(m_remaining, m_buffer.size());
            append(m_buffer.left(take));
            m_buffer.remove(0, take);
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = State::Done;
            return false;
        }
        case State::ChunkSize: {
            const qsizetype end = m_buffer.indexOf("\r\n");
            // A size line with no CRLF within 1024 bytes cannot be a chunk size, so it is refused
            // rather than buffered further.
            if (end < 0)
                return brokenIf(m_buffer.size() > 1024);
            // Extensions after ';' carry nothing we use.
            QByteArray size = m_buffer.left(end);
            if (const qsizetype semicolon = size.indexOf(';'); semicolon >= 0)
                size.truncate(semicolon);
            size = size.trimmed();
            m_buffer.remove(0, end + 2);
            bool ok = false;
            // Hexadecimal in either case: "1A" gives 26, "0010" gives 16; a leading sign is
            // refused even when the number parses.
            m_remaining = size.toLongLong(&ok, 16);
            if (!ok || m_remaining < 0 || size.startsWith('-') || size.startsWith('+'))
                return broken();
            // Size 0 is the last chunk; the trailer follows it.
            m_state = m_remaining == 0 ? State::Trailer : State::ChunkData;
            return true;
        }
        case State::ChunkData: {
            const qint64 take = std::min<qint64>(m_remaining, m_buffer.size());
            append(m_buffer.left(take));
            m_buffer.remove(0, take);
            m_remaining -= take;
            // A chunk split across reads stays in ChunkData with the rest in m_remaining; too
            // large stops the loop and feed returns false.
            if (m_remaining > 0 || m_tooLarge)
                return false;
            m_state = State::ChunkEnd;
            return true;
        }
        case State::ChunkEnd:
            if (m_buffer.size() < 2)
                return false;
            // Chunk data must be followed by CRLF; anything else there means the size line did not
            // match the bytes sent.
            if (!m_buffer.startsWith("\r\n"))
                return broken();
            m_buffer.remove(0, 2);
            m_state = State::ChunkSize;
            return true;
        case State::Trailer: {
            // Trailer lines are read and dropped until the empty one (end == 0) ends the answer:
            // "X-Checked: yes\r\n\r\n" takes two steps, the second reaching Done.
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end < 0)
                return brokenIf(m_buffer.size() > MaxHeadBytes);
            m_buffer.remove(0, end + 2);
            if (end == 0)
                m_state = State::Done;
            return end != 0;
        }
        case State::UntilClose:
            // Without framing every byte up to the close is body; only closed() ends it.
            append(m_buffer);
            m_buffer.clear();
            return false;
        case State::Done:
        case State::Broken:
            return false;
        }
        return false;
    }

    bool readHead()
    {
        // The head is refused before its blank line comes when it passes MaxHeadBytes or its first
        // five bytes are not "HTTP/", so garbage fails without waiting for the timeout.
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return brokenIf(m_buffer.size() > MaxHeadBytes ||
                            (m_buffer.size() >= 5 && !m_buffer.startsWith("HTTP/")));
        // Splitting on '\n' leaves each line's '\r', which trimmed() removes below.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        m_buffer.remove(0, end + 4);
        // "HTTP/1.1 200 OK" splits into "HTTP/1.1", "200" and "OK"; the reason phrase is not used.
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool ok = false;
        const int status = statusLine.value(1).toInt(&ok);
        if (!statusLine.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 999)
            return broken();
        qint64 length = -1;
        bool chunked = false;
        m_contentType.clear();
        m_contentEncoding.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines[i];
            const qsizetype colon = line.indexOf(':');
            // A header line without a name before ':' breaks the answer.
            if (colon <= 0)
                return broken();
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                const qint64 n = value.toLongLong(&ok);
                // Repeated Content-Length headers must agree; differing ones leave the body's end
                // unknowable.
                if (!ok || n < 0 || (length >= 0 && n != length))
                    return broken();
                length = n;
            } else if (name == "transfer-encoding") {
                // Only chunked framing is read; any other coding is one we cannot undo.
                if (value.toLower() != "chunked")
                    return broken();
                chunked = true;
            } else if (name == "content-type") {
                m_contentType = value;
            } else if (name == "content-encoding") {
                m_contentEncoding = value.toLower();
            }
        }
        // An interim answer (100 Continue) is followed by the real one.
        if (status < 200 && status != 101)
            return true;
        m_status = status;
        // 204 and 304 carry no body whatever their headers say.
        if (status == 204 || status == 304) {
            m_state = State::Done;
        } else if (chunked) {
            m_state = State::ChunkSize;
        } else if (length >= 0) {
            // An announced length over the bound is caught before any body byte, and the false
            // return stops the loop.
            if (length > m_maxBody)
                m_tooLarge = true;
            m_remaining = length;
            m_state = length == 0 ? State::Done : State::Length;
        } else {
            m_state = State::UntilClose;
        }
        return !m_tooLarge;
    }

    void append(const QByteArray &bytes)
    {
        // At most one byte past the bound is kept, enough to tell the body was larger: bound 1024,
        // 1000 held, 100 new bytes: 25 kept, size 1025, too large.
        m_body += bytes.left(m_maxBody + 1 - m_body.size());
        if (m_body.size() > m_maxBody)
            m_tooLarge = true;
    }
    bool broken()
    {
        m_state = State::Broken;
        return false;
    }
    // Returns false either way; an unmet condition just means more bytes are needed.
    bool brokenIf(bool condition) { return condition ? broken() : false; }

    qint64 m_maxBody;
    State m_state = State::Head;
    QByteArray m_buffer;
    QByteArray m_body;
    QByteArray m_contentType;
    QByteArray m_contentEncoding;
    // Bytes still expected of the announced length or of the current chunk.
    qint64 m_remaining = 0;
    int m_status = 0;
    bool m_tooLarge = false;
};

enum class Inflated { Ok, Broken, TooLarge };

// A gzip or deflate body undone, at most maxBytes of it. "deflate" is meant as a zlib stream;
// some servers send raw deflate under that name, so that is tried as well.
Inflated Inflate(const QByteArray &packed, const QByteArray &coding, qint64 maxBytes,
                 QByteArray *out)
{
    // Any coding name but these three is reported as Broken.
    if (coding != "deflate" && coding != "gzip" && coding != "x-gzip")
        return Inflated::Broken;
    // 15 expects a zlib header; adding 16 makes zlib expect a gzip header instead; -15 in the
    // second pass reads raw deflate with no header.
    const int windowBits = coding == "deflate" ? 15 : 15 + 16;
    // For gzip the loop breaks after its first pass; only "deflate" reaches the raw retry.
    for (const int bits : {windowBits, -15}) {
        z_stream z{};
        if (inflateInit2(&z, bits) != Z_OK)
            return Inflated::Broken;
        // Each pass starts from empty output, so a failed zlib pass leaves nothing behind for the
        // raw one.
        out->clear();
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        z.avail_in = uInt(packed.size());
        int rc = Z_OK;
        char block[16384];
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef *>(block);
            z.avail_out = sizeof block;
            rc = inflate(&z, Z_NO_FLUSH);
            out->append(block, qsizetype(sizeof block - z.avail_out));
            // Checked after every 16 KB block, so at most maxBytes plus one block is held;
            // TooLarge returns at once and is not retried raw.
            if (out->size() > maxBytes) {
                inflateEnd(&z);
                return Inflated::TooLarge;
            }
            // With input used up and output room left, zlib's Z_OK means it waits for input that
            // will never come: the stream was cut, and the pass ends as failed.
            if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
                rc = Z_BUF_ERROR; // input ended before the stream did
        }
        inflateEnd(&z);
        if (rc == Z_STREAM_END)
            return Inflated::Ok;
        if (coding != "deflate" || bits == -15)
            break;
    }
    // On Broken, out is left empty.
    out->clear();
    return Inflated::Broken;
}

// Tests make loading fail through the real failure path with MQ_HTTP_UNLOADABLE set.
const Modules::Module NetworkModule{MQ_NET_MODULE_NAME, NetModule::CreateTransportName,
                                    "MQ_HTTP_UNLOADABLE"};

// A new transport from the network module, or why there is none.
Result<std::unique_ptr<NetModule::Transport>> loadTransport()
{
    auto loaded = Modules::Load(NetworkModule);
    if (!loaded)
        return Error{QStringLiteral("The network library could not be loaded: ") + loaded.error()};
    // The loaded symbol is the module's entry point named CreateTransportName; the transport it
    // creates is owned by the returned pointer.
    const auto create = reinterpret_cast<NetModule::CreateTransport>(loaded.value());
    return std::unique_ptr<NetModule::Transport>(create());
}

// Feeds the answer reader from the exchange; enough once the answer is whole or broken.
class Feeder final : public NetModule::Receiver
{
public:
    explicit Feeder(AnswerReader &reader) : m_reader(reader) {}
    bool received(const char *data, int64_t size) override
    {
        // The last feed's result is kept so get can tell whether the close may complete the
        // answer; returning false once the reader is broken, too large or done ends the exchange
        // early.
        m_fedOk = m_reader.feed(QByteArray(data, qsizetype(size)));
        return m_fedOk && !m_reader.done();
    }
    // The last bytes were taken.
    bool fedOk() const { return m_fedOk; }

private:
    AnswerReader &m_reader;
    bool m_fedOk = true;
};

} // namespace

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
    // The network module knows addresses; without it nothing goes out over plain HTTP.
    const auto transport = loadTransport();
    return transport && transport.value()->isLoopback(url.host().toUtf8().constData());
}

QString DecodeBody(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset;
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        // Parameter names compare in any case; the last charset wins and quotes are dropped, so
        // charset="ISO-8859-1" gives ISO-8859-1.
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', QByteArray());
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        // A charset QStringDecoder does not know falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

HttpClient::HttpClient(qint64 maxBodyBytes) : m_maxBody(maxBodyBytes) {}

HttpClient::~HttpClient() = default;

void HttpClient::cancel()
{
    if (m_transport)
        m_transport->cancel();
}

HttpResult HttpClient::get(const QUrl &url, int timeoutMs)
{
    HttpResult result;
    // First, so that a missing module is told as such rather than as a refused address.
    if (!m_transport) {
        // The transport is kept after its first load and reused by later gets.
        auto transport = loadTransport();
        if (!transport) {
            result.errorText = transport.error();
            return result;
        }
        m_transport = std::move(transport.value());
    }
    if (!IsAllowedUrl(url)) {
        result.errorText = QStringLiteral("The address is not a secure (https) address.");
        return result;
    }
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (secure && !m_transport->supportsTls()) {
        result.errorText = QStringLiteral("The secure connection to the server failed.");
        return result;
    }

    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // An IPv6 literal holds ':' and is bracketed in Host, "::1" becoming "[::1]"; the port is
    // named only when the URL gives one.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    // Connection: close asks the server to end the connection after its answer, which is what ends
    // an answer with no length; Accept-Encoding offers only the codings Inflate undoes.
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                               "\r\nUser-Agent: Mozilla/5.0\r\nAccept-Encoding: gzip, deflate\r\n"
                               "Connection: close\r\n\r\n";

    AnswerReader reader(m_maxBody);
    Feeder feeder(reader);
    const NetModule::Outcome outcome =
        m_transport->exchange(url.host().toUtf8().constData(), url.port(secure ? 443 : 80), secure,
                              request.constData(), request.size(), timeoutMs, &feeder);
    const bool timedOut = outcome.timedOut;
    const bool failed = outcome.failure != NetModule::SocketFailure::None;
    // Bytes that came with the close are part of the answer.
    if (!outcome.cancelled && !timedOut && feeder.fedOk() && outcome.closed)
        reader.closed();

    result.httpStatus = reader.status();
    QByteArray body = reader.body();
    bool tooLarge = reader.tooLarge();
    // Anything short of Done is broken, including an UntilClose answer whose connection failed or
    // timed out.
    bool broken = !reader.done();
    // Only a whole answer is inflated; a partial one stays packed in body.
    if (reader.done() && !reader.contentEncoding().isEmpty() &&
        reader.contentEncoding() != "identity") {
        QByteArray inflated;
        switch (Inflate(body, reader.contentEncoding(), m_maxBody, &inflated)) {
        case Inflated::Ok:
            body = inflated;
            break;
        case Inflated::TooLarge:
            tooLarge = true;
            break;
        case Inflated::Broken:
            broken = true;
            break;
        }
    }
    // The reader keeps up to one byte past the bound; this brings a body of 1025 back to 1024.
    body.truncate(m_maxBody);
    result.body = body;
    result.text = DecodeBody(body, reader.contentType());

    // The order picks one text: cancel and size first, then timeout, then the status, then socket
    // failures, so a 500 cut mid-body still reports HTTP 500 and a reached server's later network
    // error is cut short, not unreachable.
    if (outcome.cancelled)
        result.errorText = QStringLiteral("Cancelled.");
    else if (tooLarge)
        result.errorText = QStringLiteral("The server's answer is too large.");
    else if (timedOut || outcome.failure == NetModule::SocketFailure::Timeout)
        result.errorText = QStringLiteral("The server did not answer in time.");
    else if (result.httpStatus >= 300 && result.httpStatus < 400)
        result.errorText =
            QStringLiteral("The server sent the request elsewhere (HTTP %1); it was not followed.")
                .arg(result.httpStatus);
    else if (result.httpStatus >= 400)
        result.errorText =
            QStringLiteral("The server answered with an error (HTTP %1).").arg(result.httpStatus);
    else if (!reader.headRead() && outcome.failure == NetModule::SocketFailure::Unreachable)
        result.errorText = QStringLiteral("The server could not be reached.");
    else if (outcome.failure == NetModule::SocketFailure::Secure)
        result.errorText = QStringLiteral("The secure connection to the server failed.");
    else if (reader.state() == AnswerReader::State::Broken && !reader.headRead())
        result.errorText = QStringLiteral("The server's answer could not be read.");
    else if (broken || failed)
        result.errorText = QStringLiteral("The server's answer was cut short or broken.");
    else if (result.httpStatus < 200)
        result.errorText = QStringLiteral("The server's answer could not be read.");
    // Every outcome but a whole answer with a 2xx status set a text above; a whole answer still
    // below 200 here can only be 101.
    result.ok = result.errorText.isEmpty();
    return result;
}

} // namespace Mq::Platform::Http
