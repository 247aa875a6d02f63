// SPDX-License-Identifier: GPL-3.0-or-later
#include "pacformat.h"

#include "blockcodec.h"

#include <formats/common/bytereader.h>

#include <algorithm>
#include <cstring>

namespace Mq::Formats::Broadcast {

using Core::MQText;

namespace {

constexpr int HeaderSize = 21;
constexpr uint8_t FirstKind = 0x60;
constexpr uint8_t LastKind = 0x7A;
constexpr uint8_t LineMark = 0xFE;
const QByteArray TrailerText = QByteArrayLiteral("dummy end of file");

constexpr qsizetype TrailerSize = 31;
constexpr qsizetype BlockHeaderSize = 14; // number, kind, four cue words, length, position
constexpr qsizetype SizingBlocks = 256;   // read before the list is sized for the whole file

// Kind: a kind byte outside the range ended the blocks; Damaged: a block whose cue words hold no
// time (minutes or seconds of 60 and more) ended them.
enum class Stop { AtEnd, Kind, Trailer, Damaged, Cancelled };

// Bytes of one block from a place of the data, counted against its length word. Works on the
// bytes themselves rather than through the reader, so that the place stays in a register while
// the line's cells are written.
class CountedReader
{
public:
    CountedReader(QByteArrayView data, qsizetype from, int count)
        : m_begin(reinterpret_cast<const uint8_t *>(data.data()) + from), m_next(m_begin),
          m_end(reinterpret_cast<const uint8_t *>(data.data()) + data.size()), m_count(count)
    {}
    bool read(uint8_t &b)
    {
        if (m_next == m_end)
            return false;
        b = *m_next++;
        ++m_count;
        return true;
    }
    int count() const { return m_count; }
    qsizetype taken() const { return m_next - m_begin; }
    // Takes the bytes up to the next line mark, zero or pushed italic, stopping before the data's
    // end and before the byte that would count past limit.
    QByteArrayView takePlain(int limit)
    {
        const uint8_t *stop = m_next + std::clamp<qsizetype>(limit - m_count, 0, m_end - m_next);
        const uint8_t *from = m_next;
        while (m_next != stop && *m_next != LineMark && *m_next != 0x00 && *m_next != 0xFF)
            ++m_next;
        m_count += int(m_next - from);
        return QByteArrayView(from, m_next - from);
    }

private:
    const uint8_t *const m_begin;
    const uint8_t *m_next;
    const uint8_t *const m_end;
    int m_count;
};

QString endsInsideWarning(int index)
{
    return QStringLiteral("The file ends inside the subtitle at index: %1; what was read is kept.")
        .arg(index);
}

// Reads the lines of a block with text into image. Returns false at the end of the data.
bool readLines(CountedReader &in, int length, uint8_t vertical, BlockImage &image)
{
    int line = vertical > 11 ? 0 : vertical; // 0-based
    uint8_t last = 0;
    do {
        if (!in.read(last))
            return false;
    } while (last != LineMark && last != 0xFF && in.count() <= length);

    while ((in.count() < length || last == LineMark) && line < Core::MaxLines) {
        uint8_t &alignment = image.alignment[size_t(line)];
        uint8_t &attribute = image.attribute[size_t(line)];
        if (!in.read(alignment) || !in.read(attribute))
            return false;
        auto &cells = image.grid[size_t(line)];
        int column = 1;
        for (;;) {
            // Text bytes go in as a run; what follows it byte by byte.
            const QByteArrayView run = in.takePlain(length);
            const qsizetype fits = std::clamp<qsizetype>(MaxLineBytes + 1 - column, 0, run.size());
            if (fits > 0) {
                std::memcpy(cells.data() + column, run.data(), size_t(fits));
                column += int(fits);
                cells[0] = uint8_t(column - 1);
            }
            if (!in.read(last))
                return false;
            if (last == LineMark || last == 0x00 || in.count() > length)
                break;
            if (last == 0xFF) {
                // A pushed italic: counted in the attribute, takes no column.
                if (column <= MaxLineBytes)
                    cells[size_t(column)] = ' ';
                ++attribute;
            } else if (column <= MaxLineBytes) {
                cells[size_t(column)] = last;
                cells[0] = uint8_t(column++);
            }
        }
        ++line;
    }
    // More line records than lines: the rest of the block up to its terminator goes.
    while (line >= Core::MaxLines && in.count() <= length)
        if (!in.read(last))
            return false;
    return true;
}

Stop readBlocks(QByteArrayView data, ByteReader &reader, QList<MQText> &texts, BlockCodec &codec,
                FormatOperation &operation, qsizetype &stopAt)
{
    BlockImage image;
    while (!reader.atEnd()) {
        const int index = int(texts.size());
        stopAt = reader.pos();
        if (codec.pu2020())
            image.clearLengths(codec.defaultAlignment());
        else
            image.clear(codec.defaultAlignment());
        uint8_t kind = 0;
        if (!reader.readU16LE(image.number) || !reader.readU8(kind)) {
            operation.warn(endsInsideWarning(index));
            return Stop::AtEnd;
        }
        if (kind < FirstKind || kind > LastKind)
            return Stop::Kind;
        uint16_t words[4];
        uint16_t length = 0;
        uint8_t vertical = 0;
        if (!reader.readU16LE(words[0]) || !reader.readU16LE(words[1]) ||
            !reader.readU16LE(words[2]) || !reader.readU16LE(words[3]) ||
            !reader.readU16LE(length) || !reader.readU8(vertical)) {
            operation.warn(endsInsideWarning(index));
            return Stop::AtEnd;
        }
        if (!PlausibleCueWords(words[0], words[1]) || !PlausibleCueWords(words[2], words[3]))
            return Stop::Damaged;
        image.setCueWords(0, words[0], words[1]);
        image.setCueWords(1, words[2], words[3]);
        if (vertical == 0xFF || vertical == 0x0C) {
            uint8_t b = 0;
            bool more = false;
            while ((more = reader.readU8(b)) && b == 0x80) {
            }
            codec.decode(image, index, texts.emplaceBack());
            if (!more)
                return Stop::AtEnd;
            if (b == 0xFF)
                return Stop::Trailer;
        } else {
            CountedReader in(data, reader.pos(), 1); // the vertical position counts
            const bool complete = readLines(in, length, vertical, image);
            reader.skip(in.taken());
            if (!complete && in.count() < length)
                operation.warn(endsInsideWarning(index));
            codec.decode(image, index, texts.emplaceBack());
            if (!complete)
                return Stop::AtEnd;
        }
        if (texts.size() == SizingBlocks) {
            // Room for the rest at the size of the blocks so far, and an eighth more: a list
            // that grows block by block copies its records again at each step. The records never
            // take more than eight times the file's size (a subtitle's record is about four times
            // its block), so that a start of tiny blocks cannot claim memory for millions; past
            // that the list grows as it would.
            const qsizetype perBlock =
                std::max<qsizetype>(1, (reader.pos() - HeaderSize) / SizingBlocks);
            const qsizetype estimate = SizingBlocks + reader.remaining() / perBlock * 9 / 8 + 1;
            texts.reserve(
                std::min<qsizetype>(estimate, data.size() * 8 / qsizetype(sizeof(MQText))));
        }
        if (!operation.progressOf(reader.pos(), reader.size()))
            return Stop::Cancelled;
    }
    return Stop::AtEnd;
}

bool endsWithTrailer(QByteArrayView data)
{
    return data.size() >= HeaderSize + TrailerSize &&
           uint8_t(data[data.size() - TrailerSize]) == 0xFF && data.endsWith(TrailerText);
}

void putWord(QByteArray &out, uint16_t value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void putCueWords(QByteArray &out, const BlockImage &image, int cue)
{
    uint16_t first = 0, second = 0;
    image.cueWords(cue, first, second);
    putWord(out, first);
    putWord(out, second);
}

} // namespace

bool ReadPac(QByteArrayView data, Core::TMemManager &document, const BroadcastSettings &settings,
             FormatOperation &operation, const ConversionTable *table)
{
    BlockCodec codec(settings, operation, table);
    ByteReader reader(data);
    if (data.size() < HeaderSize + BlockHeaderSize && data.size() != HeaderSize + TrailerSize) {
        operation.warn(QStringLiteral("The file is too short to be a Screen PAC file (%1 bytes).")
                           .arg(data.size()));
        return false;
    }
    reader.skip(HeaderSize);
    QList<MQText> texts;
    qsizetype stopAt = HeaderSize;
    const Stop stop = readBlocks(data, reader, texts, codec, operation, stopAt);
    if (stop == Stop::Cancelled)
        return false;
    // Our empty file is the header and the trailer; anything else without one block is not ours
    // to read.
    if (texts.isEmpty() && !(endsWithTrailer(data) && data.size() == HeaderSize + TrailerSize)) {
        operation.warn(QStringLiteral("The file is not a Screen PAC file: no subtitle block "
                                      "follows its header."));
        return false;
    }
    // A trailer (ours or another program's) may follow the last block; more than that is data
    // this reader could not take as subtitles.
    if ((stop == Stop::Kind || stop == Stop::Damaged) && data.size() - stopAt > TrailerSize + 1)
        operation.warn(QStringLiteral("The file holds %1 bytes after subtitle %2 that are no "
                                      "subtitle block (%3); they were not read.")
                           .arg(data.size() - stopAt)
                           .arg(texts.size())
                           .arg(stop == Stop::Kind ? QStringLiteral("unknown block kind")
                                                   : QStringLiteral("damaged cues")));

    const bool none = texts.isEmpty();
    document.Clear();
    document.Append(std::move(texts));
    if (none)
        document.SetCount(1);
    document.SetCurrent(0);

    if (stop == Stop::AtEnd && codec.pu2020() && codec.pu2000SignsFound() &&
        !codec.colourCodesFound() && operation.askYesNo(PU2000QuestionText, false)) {
        BroadcastSettings pu2000 = settings;
        pu2000.pu2020 = false;
        ReadPac(data, document, pu2000, operation, table);
    }
    operation.progress(0);
    return true;
}

QByteArray WritePac(const Core::TMemManager &document, const BroadcastSettings &settings,
                    FormatOperation &operation, const ConversionTable *table)
{
    BlockCodec codec(settings, operation, table);
    QByteArray out;
    out.reserve(HeaderSize + 31 + document.Count() * 100);
    out.append(char(0x01)).append(QByteArray(HeaderSize - 1, '\0'));
    BlockImage image;
    const int count = document.Count();
    for (int i = 0; i < count; ++i) {
        codec.encode(document.At(i), i, image);
        putWord(out, uint16_t(i));
        out.append(char(FirstKind));
        putCueWords(out, image, 0);
        putCueWords(out, image, 1);

        int lengths[Core::MaxLines];
        int first = -1, last = -1, total = 0;
        for (int line = 0; line < Core::MaxLines; ++line) {
            lengths[line] = image.lineLength(line);
            if (lengths[line] > 0) {
                first = first < 0 ? line : first;
                last = line;
                total += lengths[line] + 3;
            }
        }
        uint8_t vertical = 0xFF;
        if (first >= 0) {
            vertical = uint8_t(first);
            for (int line = first + 1; line < Core::MaxLines; ++line)
                total += lengths[line] == 0 ? 3 : 0;
        }
        if (codec.pu2020())
            total += 3;
        putWord(out, uint16_t(total + 1));
        out.append(char(vertical));
        if (codec.pu2020())
            out.append("\x80\x80\x80", 3);
        if (first >= 0) {
            for (int line = first; line <= last; ++line) {
                out.append(char(LineMark)).append(char(image.alignment[size_t(line)]));
                out.append(char(image.attribute[size_t(line)]));
                out.append(reinterpret_cast<const char *>(image.grid[size_t(line)].data()) + 1,
                           lengths[line]);
            }
            for (int line = last + 1; line < Core::MaxLines; ++line)
                out.append("\xFE\x01\x03", 3);
        }
        if (i < count - 1)
            out.append('\0');
        if (count > 1)
            operation.progress(int(qint64(i) * 100 / (count - 1)));
    }
    out.append(char(0xFF)).append(QByteArray(11, '\0'));
    putWord(out, uint16_t(TrailerText.size()));
    out.append(TrailerText);
    codec.finishWrite();
    operation.progress(0);
    return out;
}

} // namespace Mq::Formats::Broadcast
