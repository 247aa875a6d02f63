// SPDX-License-Identifier: GPL-3.0-or-later
#include "asfwriter.h"

#include <QtEndian>

#include <array>

namespace Mq::Media::AsfFixture {

namespace {

// The first three fields are little-endian and the last eight bytes big-endian, the byte order ASF
// stores its GUIDs in.
QByteArray guid(uint32_t a, uint16_t b, uint16_t c, uint64_t d)
{
    QByteArray g(16, '\0');
    qToLittleEndian(a, g.data());
    qToLittleEndian(b, g.data() + 4);
    qToLittleEndian(c, g.data() + 6);
    qToBigEndian(d, g.data() + 8);
    return g;
}

const QByteArray HeaderObject = guid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
const QByteArray DataObject = guid(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
const QByteArray FileProperties = guid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365);
const QByteArray StreamProperties = guid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365);
const QByteArray HeaderExtension = guid(0x5FBF03B5, 0xA92E, 0x11CF, 0x8EE300C00C205365);
const QByteArray Reserved1 = guid(0xABD3D211, 0xA9BA, 0x11CF, 0x8EE600C00C205365);
const QByteArray ExtendedStreamProperties = guid(0x14E6A5CB, 0xC672, 0x4332, 0x8399A96952065B5A);
const QByteArray VideoMedia = guid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);
const QByteArray AudioMedia = guid(0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);
const QByteArray NoErrorCorrection = guid(0x20FB5700, 0x5B55, 0x11CF, 0xA8FD00805F5C442B);
const QByteArray Timecode = guid(0x399595EC, 0x8667, 0x4E2D, 0x8FDB98814CE76C1E);
const QByteArray Duration = guid(0xC6BD9450, 0x867F, 0x4907, 0x83A3C77921B733AD);

// Appends v as little-endian bytes, the byte order of every ASF number.
template <typename T> void put(QByteArray &out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

// An ASF object is its 16-byte id, a 64-bit size that counts those 24 header bytes, and then the
// body.
QByteArray object(const QByteArray &id, const QByteArray &body)
{
    QByteArray o = id;
    put<uint64_t>(o, static_cast<uint64_t>(24 + body.size()));
    return o + body;
}

// After the stream type and error-correction type come a time offset and two data lengths, all
// zero, so no type-specific or error-correction data follows. The flags word holds the stream
// number.
QByteArray streamProperties(const QByteArray &type, int number)
{
    QByteArray b = type + NoErrorCorrection;
    put<uint64_t>(b, 0);
    put<uint32_t>(b, 0);
    put<uint32_t>(b, 0);
    put<uint16_t>(b, static_cast<uint16_t>(number));
    put<uint32_t>(b, 0);
    return object(StreamProperties, b);
}

QByteArray extendedStreamProperties(const Options &o)
{
    // Zeros for the fixed fields that come before the stream number.
    QByteArray b(48, '\0');
    put<uint16_t>(b, 1);                           // stream number
    put<uint16_t>(b, 0);                           // language
    put<uint64_t>(b, uint64_t(o.frameMs) * 10000); // average time per frame
    put<uint16_t>(b, 0);                           // names
    // The count of payload extension systems, 0 to 2. Each one listed here adds its bytes to every
    // payload's replicated data, in this same order.
    const uint16_t systems = static_cast<uint16_t>(int(o.extraSystemFirst) + int(o.timecodes));
    put<uint16_t>(b, systems);
    if (o.extraSystemFirst) {
        b += Duration;
        put<uint16_t>(b, 2);
        put<uint32_t>(b, 0);
    }
    if (o.timecodes) {
        b += Timecode;
        put<uint16_t>(b, o.variableSize ? 0xFFFF : 14);
        put<uint32_t>(b, 0);
    }
    return object(ExtendedStreamProperties, b);
}

QByteArray replicated(const Options &o, int frame, uint32_t objectSize)
{
    QByteArray r;
    put<uint32_t>(r, objectSize);
    // The presentation time in milliseconds, preroll included, so the reader has to take the
    // preroll off.
    put<uint32_t>(r, static_cast<uint32_t>(o.prerollMs + uint32_t(frame * o.frameMs)));
    if (o.extraSystemFirst)
        put<uint16_t>(r, static_cast<uint16_t>(o.frameMs * 10));
    if (o.timecodes) {
        if (o.variableSize)
            put<uint16_t>(r, 14);
        put<uint16_t>(r, 0);                                     // range
        put<uint32_t>(r, BcdTimeCode(o.firstFrameCode + frame)); // time code
        put<uint32_t>(r, 0x12345678);                            // user bits
        put<uint32_t>(r, 0);                                     // flags
    }
    return r;
}

QByteArray packet(const Options &o, int frame)
{
    QByteArray p;
    if (o.errorCorrection) {
        // 0x82 flags error-correction data present, with a length of two bytes.
        p.append(char(0x82)); // two bytes of error correction data
        p.append(2, '\0');
    }
    // Length types: padding as a 16-bit field; property flags: replicated data, offset and
    // object number lengths as 8, 32 and 8 bits, stream numbers as bytes.
    p.append(char(0x10 | (o.multiplePayloads ? 0x01 : 0x00)));
    p.append(char(0x5D));
    // Remembers where the padding length goes, so it can be written once the payloads' size is
    // known.
    const int paddingAt = static_cast<int>(p.size());
    put<uint16_t>(p, 0);                                // padding length, set below
    put<uint32_t>(p, uint32_t(frame * o.frameMs));      // send time
    put<uint16_t>(p, static_cast<uint16_t>(o.frameMs)); // duration
    const QByteArray frameData(30, char(0xA0 + frame % 16));
    auto payload = [&](int stream, uint32_t offset, const QByteArray &rep, const QByteArray &data) {
        // The top bit marks the first fragment of a video frame as a key frame.
        p.append(char(stream | (offset == 0 && stream == 1 ? 0x80 : 0)));
        p.append(char(frame & 0xFF));
        put<uint32_t>(p, offset);
        // A one-byte replicated-data length. The damage test overwrites this byte with 0xF0.
        p.append(char(rep.size()));
        p += rep;
        if (o.multiplePayloads)
            put<uint16_t>(p, static_cast<uint16_t>(data.size()));
        p += data;
    };
    const QByteArray rep = replicated(o, frame, static_cast<uint32_t>(frameData.size()));
    if (o.multiplePayloads) {
        // Two frames of 10 and 20 bytes plus one audio payload, each with its own 16-bit length.
        p.append(char(0x80 | 3)); // three payloads, 16-bit lengths
        payload(1, 0, rep, frameData.left(10));
        payload(1, 10, rep, frameData.mid(10));
        QByteArray audioRep;
        put<uint32_t>(audioRep, 8);
        put<uint32_t>(audioRep, static_cast<uint32_t>(o.prerollMs + uint32_t(frame * o.frameMs)));
        payload(2, 0, audioRep, QByteArray(8, '\x11'));
    } else {
        payload(1, 0, rep, frameData);
    }
    // Fills the packet up to packetSize. When the payloads already reach it, the padding is
    // clamped to zero.
    const int padding = static_cast<int>(o.packetSize) - static_cast<int>(p.size());
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(std::max(padding, 0)), p.data() + paddingAt);
    p.append(std::max(padding, 0), '\0');
    return p;
}

} // namespace

uint32_t BcdTimeCode(int frame)
{
    // 90000 and 1500 are the frames in an hour and in a minute at 25 fps. Each field becomes two
    // BCD digits in one byte, hours highest. For example, 900000 gives {10, 0, 0, 0}, which is
    // 0x10000000.
    const int fields[4] = {frame / 90000 % 24, frame / 1500 % 60, frame / 25 % 60, frame % 25};
    uint32_t v = 0;
    for (int f : fields)
        v = (v << 8) | static_cast<uint32_t>((f / 10) << 4 | (f % 10));
    return v;
}

QByteArray MakeAsf(const Options &o)
{
    QByteArray fp(16, '\x42'); // file id
    put<uint64_t>(fp, 0);      // file size (not checked)
    put<uint64_t>(fp, 0);      // creation date
    put<uint64_t>(fp, static_cast<uint64_t>(o.frames));
    // Durations are in 100-ns units; 10 frames of 40 ms give 4000000.
    put<uint64_t>(fp, uint64_t(o.frames * o.frameMs) * 10000); // play duration
    put<uint64_t>(fp, uint64_t(o.frames * o.frameMs) * 10000); // send duration
    put<uint64_t>(fp, o.prerollMs);
    put<uint32_t>(fp, 2); // seekable
    // Minimum and maximum packet size are equal, which means fixed-size packets. The damage test
    // breaks this equality.
    put<uint32_t>(fp, o.packetSize);
    put<uint32_t>(fp, o.packetSize);
    put<uint32_t>(fp, 1000000);

    // The header extension body is the Reserved1 id, a 16-bit 6, the 32-bit size of the extension
    // data, and then the extended stream properties object.
    QByteArray extBody = Reserved1;
    put<uint16_t>(extBody, 6);
    const QByteArray extended = extendedStreamProperties(o);
    put<uint32_t>(extBody, static_cast<uint32_t>(extended.size()));
    extBody += extended;

    const QByteArray children = object(FileProperties, fp) + streamProperties(VideoMedia, 1) +
                                streamProperties(AudioMedia, 2) + object(HeaderExtension, extBody);
    QByteArray headerBody;
    // Four children, matching the objects in children, followed by the two reserved bytes 1 and 2.
    put<uint32_t>(headerBody, 4);
    headerBody.append(char(1));
    headerBody.append(char(2));
    headerBody += children;

    QByteArray packets;
    for (int i = 0; i < o.frames; ++i)
        packets += packet(o, i);
    QByteArray dataBody(16, '\x42');
    put<uint64_t>(dataBody, static_cast<uint64_t>(o.frames));
    // After the file id and the packet count comes the 16-bit reserved value 0x0101.
    put<uint16_t>(dataBody, 0x0101);
    QByteArray data = object(DataObject, dataBody + packets);
    if (o.unknownDataSize)
        qToLittleEndian<uint64_t>(0, data.data() + 16);
    return object(HeaderObject, headerBody) + data;
}

} // namespace Mq::Media::AsfFixture
