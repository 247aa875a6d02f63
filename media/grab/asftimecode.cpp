// SPDX-License-Identifier: GPL-3.0-or-later
#include "asftimecode.h"

#include <core/timecode.h>

#include <QFile>
#include <QIODevice>

#include <array>
#include <map>
#include <optional>

namespace Mq::Media {

namespace {

using Guid = std::array<uint8_t, 16>;

// GUIDs as ASF stores them: the first three fields little-endian, the last eight bytes as written.
constexpr Guid makeGuid(uint32_t a, uint16_t b, uint16_t c, uint64_t d)
{
    // Byte order example: a = 0x11223344 gives bytes 44 33 22 11, while d is written highest byte
    // first.
    Guid g{};
    for (int i = 0; i < 4; ++i)
        g[static_cast<size_t>(i)] = static_cast<uint8_t>(a >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        g[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(b >> (8 * i));
        g[static_cast<size_t>(6 + i)] = static_cast<uint8_t>(c >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        g[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(d >> (8 * (7 - i)));
    return g;
}

constexpr Guid HeaderObject = makeGuid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
constexpr Guid DataObject = makeGuid(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
constexpr Guid FilePropertiesObject = makeGuid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365);
constexpr Guid StreamPropertiesObject = makeGuid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365);
constexpr Guid HeaderExtensionObject = makeGuid(0x5FBF03B5, 0xA92E, 0x11CF, 0x8EE300C00C205365);
constexpr Guid ExtendedStreamPropertiesObject =
    makeGuid(0x14E6A5CB, 0xC672, 0x4332, 0x8399A96952065B5A);
constexpr Guid VideoMedia = makeGuid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);
constexpr Guid TimecodeExtension = makeGuid(0x399595EC, 0x8667, 0x4E2D, 0x8FDB98814CE76C1E);

constexpr int64_t ObjectHeaderSize = 24; // GUID and 64-bit size
// These caps bound what is read into memory: the whole header at once, and each fixed-size packet.
constexpr int64_t MaxHeaderSize = 64 * 1024 * 1024;
constexpr uint32_t MaxPacketSize = 1024 * 1024;
// A payload extension size of this value means the size is given per payload, in a 16-bit field.
constexpr uint16_t VariableSize = 0xFFFF;

// Bounds-checked little-endian reads over a span; a read past the end sets failed and gives 0.
class Cursor
{
public:
    // The cursor does not own its bytes; the span must outlive it.
    Cursor(const uint8_t *data, int64_t size) : m_data(data), m_size(size) {}

    bool failed() const { return m_failed; }
    int64_t pos() const { return m_pos; }
    int64_t left() const { return m_size - m_pos; }
    const uint8_t *here() const { return m_data + m_pos; }

    // Failing moves the position to the end, so every later read also fails and failed() stays
    // true.
    bool skip(int64_t n)
    {
        if (n < 0 || n > left()) {
            m_failed = true;
            m_pos = m_size;
            return false;
        }
        m_pos += n;
        return true;
    }
    // Little-endian: bytes 34 12 give 0x1234. An out-of-range read gives 0 and sets failed.
    uint64_t uint(int bytes)
    {
        if (bytes > left()) {
            m_failed = true;
            m_pos = m_size;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += bytes;
        return v;
    }
    // The 32-bit value after n bytes.
    uint32_t skipThen(int64_t n)
    {
        // When the skip fails, the read after it fails too and gives 0.
        skip(n);
        return u32();
    }
    uint8_t u8() { return static_cast<uint8_t>(uint(1)); }
    uint16_t u16() { return static_cast<uint16_t>(uint(2)); }
    uint32_t u32() { return static_cast<uint32_t>(uint(4)); }
    uint64_t u64() { return uint(8); }
    // The 0, 8, 16 or 32-bit field of a length-type code.
    uint32_t sized(int lengthType)
    {
        // Codes 0..3 map to 0, 1, 2 and 4 bytes; code 0 reads nothing and gives 0. The mask keeps
        // any value in the table.
        static constexpr int Bytes[4] = {0, 1, 2, 4};
        return static_cast<uint32_t>(uint(Bytes[lengthType & 3]));
    }
    Guid guid()
    {
        Guid g{};
        if (left() < 16) {
            m_failed = true;
            m_pos = m_size;
            return g;
        }
        for (size_t i = 0; i < 16; ++i)
            g[i] = m_data[m_pos + static_cast<int64_t>(i)];
        m_pos += 16;
        return g;
    }

private:
    const uint8_t *m_data;
    int64_t m_size;
    int64_t m_pos = 0;
    bool m_failed = false;
};

// One entry for each payload extension system of a stream, in declared order, because replicated
// data holds their fields in that same order.
struct ExtensionSystem
{
    bool timecode = false;
    uint16_t size = 0; // VariableSize: a 16-bit length comes first
};

// Preroll in ms is subtracted from every presentation time. The extension lists are keyed by the
// 7-bit stream number, and video holds each video stream once.
struct Layout
{
    int64_t prerollMs = 0;
    uint32_t packetSize = 0;
    std::map<int, std::vector<ExtensionSystem>> extensions;
    std::vector<int> video;
};

bool isVideo(const Layout &l, int stream)
{
    for (int s : l.video)
        if (s == stream)
            return true;
    return false;
}

// A stream properties object's body: the stream number of a video stream goes to the layout.
void readStreamProperties(Cursor c, Layout &layout)
{
    // The cursor is a copy, so a caller's position is not moved.
    const Guid type = c.guid();
    c.guid(); // error correction type
    c.u64();  // time offset
    c.u32();  // type-specific data length
    c.u32();  // error correction data length
    // The stream number is the low 7 bits of the flags field; it is recorded only if every read
    // above succeeded.
    const int stream = c.u16() & 0x7F;
    if (!c.failed() && type == VideoMedia && !isVideo(layout, stream))
        layout.video.push_back(stream);
}

bool readExtendedStreamProperties(Cursor c, Layout &layout)
{
    // The 48 fixed bytes before the stream number are not used here.
    if (!c.skip(48))
        return false;
    const int stream = c.u16() & 0x7F;
    c.u16(); // language index
    c.u64(); // average time per frame
    const int names = c.u16();
    const int systems = c.u16();
    // Each stream name is a 16-bit language index, then a 16-bit length and that many bytes.
    for (int i = 0; i < names; ++i) {
        c.u16();
        if (!c.skip(c.u16()))
            return false;
    }
    std::vector<ExtensionSystem> list;
    // Each system is a GUID, then its per-payload data size, then a 32-bit length of information
    // that is skipped.
    for (int i = 0; i < systems; ++i) {
        ExtensionSystem s;
        s.timecode = c.guid() == TimecodeExtension;
        s.size = c.u16();
        if (!c.skip(c.u32()) || c.failed())
            return false;
        list.push_back(s);
    }
    if (c.failed())
        return false;
    // A second object for the same stream replaces the first list.
    layout.extensions[stream] = std::move(list);
    // A stream properties object may follow (hidden streams).
    if (c.left() >= ObjectHeaderSize) {
        const Guid g = c.guid();
        const uint64_t size = c.u64();
        if (g == StreamPropertiesObject && size >= ObjectHeaderSize &&
            size - ObjectHeaderSize <= static_cast<uint64_t>(c.left()))
            readStreamProperties(Cursor(c.here(), static_cast<int64_t>(size) - ObjectHeaderSize),
                                 layout);
    }
    return true;
}

// Walks the child objects of a span: calls visit(guid, body) for each; false on a bad size.
template <typename Visit> bool forEachObject(Cursor c, Visit visit)
{
    // An object's size includes its 24-byte GUID and size header. A size of 30 leaves a 6-byte
    // body, and a size below 24 or a body past the span is rejected.
    while (c.left() > 0) {
        const Guid g = c.guid();
        const uint64_t size = c.u64();
        if (c.failed() || size < ObjectHeaderSize ||
            size - ObjectHeaderSize > static_cast<uint64_t>(c.left()))
            return false;
        const int64_t body = static_cast<int64_t>(size) - ObjectHeaderSize;
        // Visit gets its own cursor, so however much it reads, c then skips exactly one body.
        if (!visit(g, Cursor(c.here(), body)))
            return false;
        c.skip(body);
    }
    return true;
}

std::optional<QString> readHeader(const QByteArray &bytes, Layout &layout)
{
    Cursor c(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());
    // The object sizes bound the walk instead of the 32-bit count.
    c.u32(); // number of header objects: the sizes say where they end
    c.u16(); // reserved
    bool fileProperties = false;
    const bool ok = forEachObject(Cursor(c.here(), c.left()), [&](const Guid &g, Cursor body) {
        if (g == FilePropertiesObject) {
            // After 56 unused bytes come the preroll, the flags and the minimum and maximum packet
            // sizes. Only equal sizes are accepted, because packets are read at one fixed length.
            body.skip(56);
            layout.prerollMs = static_cast<int64_t>(body.u64());
            body.u32(); // flags
            const uint32_t minSize = body.u32();
            const uint32_t maxSize = body.u32();
            if (body.failed() || minSize != maxSize || minSize == 0 || minSize > MaxPacketSize)
                return false;
            layout.packetSize = minSize;
            fileProperties = true;
        } else if (g == StreamPropertiesObject) {
            readStreamProperties(body, layout);
        } else if (g == HeaderExtensionObject) {
            // A GUID and a 16-bit field precede the 32-bit size of the nested objects. The nested
            // walk's result is returned, so a damaged extended stream properties object fails the
            // whole header.
            body.guid();
            body.u16();
            const uint32_t size = body.u32();
            if (body.failed() || size > static_cast<uint64_t>(body.left()))
                return false;
            return forEachObject(Cursor(body.here(), size), [&](const Guid &e, Cursor ext) {
                return e != ExtendedStreamPropertiesObject ||
                       readExtendedStreamProperties(ext, layout);
            });
        }
        return true;
    });
    if (!ok)
        return QStringLiteral("the header object is damaged");
    if (!fileProperties)
        return QStringLiteral("the header has no usable file properties");
    // A day in ms is 86,400,000; a larger preroll is refused.
    if (layout.prerollMs < 0 || layout.prerollMs > 1000LL * 3600 * 24)
        return QStringLiteral("the header's preroll is out of range");
    return std::nullopt;
}

// With maxObjects of 0 or less there is no limit; otherwise reading stops once that many video
// objects have started.
struct PacketState
{
    const Layout &layout;
    AsfTimeCodes &out;
    int32_t maxObjects = 0;
    int32_t videoObjects = 0;
    bool enough() const { return maxObjects > 0 && videoObjects >= maxObjects; }
};

// The replicated data of a payload that starts a media object: its presentation time and the
// time code among the stream's payload extensions.
bool readReplicated(Cursor rep, int stream, PacketState &st)
{
    // Replicated data opens with the object size, then the presentation time in ms. A stream
    // without extended properties has no extensions and succeeds without codes.
    rep.u32(); // media object size
    const int64_t presentation = rep.u32();
    auto systems = st.layout.extensions.find(stream);
    if (rep.failed() || systems == st.layout.extensions.end())
        return !rep.failed();
    for (const ExtensionSystem &s : systems->second) {
        const int64_t size = s.size == VariableSize ? rep.u16() : s.size;
        if (rep.failed() || size > rep.left())
            return false;
        // A time code needs 14 bytes: a 16-bit range and three 32-bit fields. A presentation of
        // 3000 with a preroll of 2000 gives 1000 ms, or 10,000,000 in 100-ns units.
        if (s.timecode && size >= 14) {
            Cursor tc(rep.here(), size);
            AsfTimeCode code;
            code.stream = stream;
            code.presentationTime = (presentation - st.layout.prerollMs) * 10000;
            code.range = tc.u16();
            code.timeCode = tc.u32();
            code.userBits = tc.u32();
            code.flags = tc.u32();
            st.out.codes.push_back(code);
        }
        // Skipping the whole size keeps the next system's field aligned, whatever this one held.
        rep.skip(size);
    }
    return true;
}

bool readPacket(const uint8_t *data, int64_t size, PacketState &st)
{
    Cursor c(data, size);
    // Bit 0x80 means error correction data: the 0x60 bits must be clear and the low 4 bits give
    // its length, after which the real flags byte follows.
    uint8_t flags = c.u8();
    if (flags & 0x80) {
        // Error correction data comes first; the length-type flags follow it.
        if ((flags & 0x60) != 0 || !c.skip(flags & 0x0F))
            return false;
        flags = c.u8();
    }
    const bool multiple = flags & 0x01;
    const uint8_t props = c.u8();
    const int replicatedType = props & 3;
    const int offsetType = (props >> 2) & 3;
    const int objectType = (props >> 4) & 3;
    // The flags give the length types of three fields: bits 5-6 for the packet length, 1-2 for the
    // sequence and 3-4 for the padding. Flags 0x40 give type 2, a 16-bit packet length.
    int64_t packetLength = c.sized((flags >> 5) & 3);
    c.sized((flags >> 1) & 3); // sequence
    const int64_t padding = c.sized((flags >> 3) & 3);
    c.u32(); // send time
    c.u16(); // duration
    // A packet length of 0 means the whole fixed-size packet.
    if (packetLength == 0)
        packetLength = size;
    if (c.failed() || packetLength > size || padding > packetLength - c.pos())
        return false;
    // Payloads must end before the padding.
    const int64_t payloadEnd = packetLength - padding;
    int payloads = 1;
    int payloadLengthType = 0;
    if (multiple) {
        const uint8_t pf = c.u8();
        // The low 6 bits count the payloads and the top 2 give their length type. A packet with a
        // single payload takes everything up to payloadEnd.
        payloads = pf & 0x3F;
        payloadLengthType = (pf >> 6) & 3;
    }
    for (int i = 0; i < payloads && !c.failed(); ++i) {
        // Each payload gives its stream, media object number, offset and replicated length, sized
        // by the property flags.
        const int stream = c.u8() & 0x7F;
        c.sized(objectType);
        const uint32_t offset = c.sized(offsetType);
        const uint32_t replicated = c.sized(replicatedType);
        if (c.failed() || replicated > c.left())
            return false;
        const Cursor rep(c.here(), replicated);
        c.skip(replicated);
        // One byte of replicated data marks compressed payloads: no extensions there.
        const bool starts = replicated >= 8 && offset == 0;
        if (replicated == 1)
            c.u8(); // presentation time delta
        // A payload that overruns payloadEnd, or that has a negative length, is damaged.
        int64_t length = multiple ? c.sized(payloadLengthType) : payloadEnd - c.pos();
        if (c.failed() || length < 0 || c.pos() + length > payloadEnd)
            return false;
        c.skip(length);
        // Replicated lengths from 2 to 7 are refused: they are too short to hold size and time.
        if (replicated != 0 && replicated != 1 && replicated < 8)
            return false;
        if (starts && !readReplicated(rep, stream, st))
            return false;
        if (starts && isVideo(st.layout, stream)) {
            // The time is read again from a fresh copy of rep, 4 bytes in. videoStart keeps the
            // earliest video object start seen.
            const int64_t t =
                (static_cast<int64_t>(Cursor(rep).skipThen(4)) - st.layout.prerollMs) * 10000;
            if (!st.out.hasVideoStart || t < st.out.videoStart) {
                st.out.hasVideoStart = true;
                st.out.videoStart = t;
            }
        }
        // Only video object starts are counted. When the limit is reached the rest of the packet
        // is left unread, and the outer loop stops.
        if (starts && isVideo(st.layout, stream) && ++st.videoObjects >= st.maxObjects &&
            st.maxObjects > 0)
            return true;
    }
    return !c.failed();
}

} // namespace

// Reads from the device's current position, which must be the start of the file: the header
// object, then the data object's header, then fixed-size packets. Any failure fills error and
// leaves ok false, keeping the codes found so far.
AsfTimeCodes ReadAsfTimeCodes(QIODevice &file, int32_t maxObjects)
{
    AsfTimeCodes out;
    const QByteArray top = file.read(ObjectHeaderSize);
    Cursor c(reinterpret_cast<const uint8_t *>(top.constData()), top.size());
    const Guid g = c.guid();
    const uint64_t headerSize = c.u64();
    if (c.failed() || g != HeaderObject) {
        out.error = QStringLiteral("not an ASF file");
        return out;
    }
    // The body must at least hold the 4-byte count and 2 reserved bytes that readHeader reads.
    if (headerSize < ObjectHeaderSize + 6 || headerSize > static_cast<uint64_t>(MaxHeaderSize)) {
        out.error = QStringLiteral("the header object has an impossible size");
        return out;
    }
    const QByteArray header = file.read(static_cast<qint64>(headerSize) - ObjectHeaderSize);
    if (header.size() != static_cast<qint64>(headerSize) - ObjectHeaderSize) {
        out.error = QStringLiteral("the file ends inside its header");
        return out;
    }
    Layout layout;
    if (auto why = readHeader(header, layout)) {
        out.error = *why;
        return out;
    }
    out.videoStreams = layout.video;

    // The data object's 24-byte header is followed by 26 fixed bytes, which are not used.
    const QByteArray dataTop = file.read(ObjectHeaderSize + 26);
    Cursor d(reinterpret_cast<const uint8_t *>(dataTop.constData()), dataTop.size());
    const Guid dg = d.guid();
    const uint64_t dataSize = d.u64();
    if (d.failed() || d.left() < 26 || dg != DataObject) {
        out.error = QStringLiteral("no data object follows the header");
        return out;
    }
    // A data object of unknown size (0) runs to the end of the file.
    const bool sized = dataSize != 0;
    if (sized && dataSize < static_cast<uint64_t>(ObjectHeaderSize + 26)) {
        out.error = QStringLiteral("the data object has an impossible size");
        return out;
    }
    // These are the bytes left for packets: a data size of 50 plus three packets allows exactly
    // three reads.
    uint64_t left = sized ? dataSize - (ObjectHeaderSize + 26) : 0;
    PacketState state{layout, out, maxObjects};
    QByteArray packet;
    for (int64_t n = 0; !state.enough(); ++n) {
        // Fewer bytes than one packet left ends the walk; those trailing bytes are ignored.
        if (sized && left < layout.packetSize)
            break;
        packet = file.read(layout.packetSize);
        // In a data object of unknown size, an empty read is the normal end, while a short read is
        // an error.
        if (packet.isEmpty() && !sized)
            break;
        if (packet.size() != static_cast<qint64>(layout.packetSize)) {
            // Packets are numbered from 1 in messages.
            out.error = QStringLiteral("the file ends inside data packet %1").arg(n + 1);
            return out;
        }
        if (!readPacket(reinterpret_cast<const uint8_t *>(packet.constData()), packet.size(),
                        state)) {
            out.error = QStringLiteral("data packet %1 is damaged").arg(n + 1);
            return out;
        }
        left -= layout.packetSize;
    }
    // Reaching the object limit, or finding no packets at all, still counts as success.
    out.ok = true;
    return out;
}

AsfTimeCodes ReadAsfTimeCodes(const QString &fileName, int32_t maxObjects)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AsfTimeCodes out;
        // The error is QFile's own text for the failed open.
        out.error = file.errorString();
        return out;
    }
    return ReadAsfTimeCodes(file, maxObjects);
}

// The code holds four BCD bytes, most significant first: 0x12345678 gives 12, 34, 56 and 78, which
// go to Core::ByteToMilisec in that order. Any nibble above 9 gives -1.
int32_t AsfTimeCodeToMs(uint32_t timeCode)
{
    uint8_t fields[4];
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = static_cast<uint8_t>(timeCode >> (8 * (3 - i)));
        if ((b >> 4) > 9 || (b & 0x0F) > 9)
            return -1;
        fields[i] = static_cast<uint8_t>((b >> 4) * 10 + (b & 0x0F));
    }
    return Core::ByteToMilisec(fields[0], fields[1], fields[2], fields[3]);
}

} // namespace Mq::Media
