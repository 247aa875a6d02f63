// SPDX-License-Identifier: GPL-3.0-or-later
#include "racformat.h"

#include "blockcodec.h"

#include <array>
#include <vector>

namespace Mq::Formats::Broadcast {

using Core::MQText;

namespace {

// The writer puts 9B 06 00 here; the reader takes the third byte as the low byte of the slot
// reading starts at.
constexpr int HeaderSize = 3;
// Lead bytes as the code uses them: 0 a marker, 1-2 the count in the first record or the own slot
// in a continuation, 3-4 the previous slot, 5-6 the next subtitle's main slot, 7-8 the number, 9
// the kind, 10-17 two cue word pairs, 18 the last used text index.
constexpr int LeadSize = 19;  // bytes before the text area
constexpr int TextSize = 128; // text area, indexes 0..127
// A length byte of 127 means the text goes on in another record; a continuation's text starts at
// its index 1.
constexpr int Continued = 127;
// The previous link of the first record; LastNext and anything above it end the chain on reading.
constexpr uint16_t FirstPrevious = 0xFFFA;
constexpr uint16_t LastNext = 0xFFF9;
// Kinds above 0x60 mark inserts; kind minus 0x60 is the insert's rank after its subtitle number.
constexpr uint8_t Kind = 0x60;
constexpr uint8_t LineMark = 0xFE;
// Twelve full line records and the two leading bytes: no subtitle's text is longer.
constexpr int MaxText = 2 + Core::MaxLines * (MaxLineBytes + 3);

using Record = std::array<uint8_t, RacRecordSize>;

uint16_t wordAt(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void setWord(uint8_t *p, uint16_t value)
{
    p[0] = uint8_t(value & 0xFF);
    p[1] = uint8_t(value >> 8);
}

void setCueWords(uint8_t *p, const BlockImage &image, int cue)
{
    uint16_t first = 0, second = 0;
    image.cueWords(cue, first, second);
    setWord(p, first);
    setWord(p + 2, second);
}

// The records of one subtitle: its main record and the continuations its text needs.
class RecordWriter
{
public:
    RecordWriter(std::vector<Record> &records, int firstSlot, const Record &lead)
        : m_records(records), m_slot(firstSlot), m_record(lead)
    {}
    // Storing at index 127 closes the record with length 127 and pushes it; the copy is renumbered
    // as the continuation in the next slot and goes on at index 1, because readers skip a
    // continuation's index 0.
    void store(uint8_t b)
    {
        m_record[size_t(LeadSize + m_index)] = b;
        if (m_index == Continued) {
            m_record[18] = Continued;
            m_records.push_back(m_record);
            // The continuation keeps the lead and whatever the text area held.
            setWord(&m_record[1], uint16_t(++m_slot));
            m_index = 1;
        } else {
            ++m_index;
        }
    }
    // A negative length writes the last stored index: after indexes 0..37, m_index is 38 and the
    // length byte 37.
    void finish(int length)
    {
        m_record[18] = uint8_t(length < 0 ? m_index - 1 : length);
        m_records.push_back(m_record);
    }

private:
    std::vector<Record> &m_records;
    int m_slot;
    Record m_record;
    int m_index = 0;
};

struct Inserts
{
    std::vector<std::pair<int, int>> deltas; // subtitle number, inserted there
    // Copies inserted at numbers up to and including number: with deltas (3,2) and (5,1), upTo(4)
    // is 2 and upTo(5) is 3.
    int upTo(int number) const
    {
        int sum = 0;
        for (const auto &[at, count] : deltas)
            sum += at <= number ? count : 0;
        return sum;
    }
};

bool isEndRecord(const uint8_t *record, int count)
{
    // Matches the end record WriteRac writes: number count+1, length byte 1 and 0xFF at text index
    // 1; count comes from the first record's bytes 1-2.
    return wordAt(record + 7) == count + 1 && record[18] <= 1 && record[LeadSize + 1] == 0xFF;
}

// Kind 0x60 or an insert kind, and cue words that can be times (the end record passes too).
bool isSubtitleRecord(const uint8_t *record)
{
    return record[9] >= Kind && PlausibleCueWords(wordAt(record + 10), wordAt(record + 12)) &&
           PlausibleCueWords(wordAt(record + 14), wordAt(record + 16));
}

// The text area of the record at slot with its continuations; limit is the last used index.
QByteArray readText(QByteArrayView data, int slot, std::vector<bool> &visited, int &limit)
{
    auto recordAt = [&](int s) {
        return reinterpret_cast<const uint8_t *>(data.data()) + HeaderSize +
               qsizetype(s) * RacRecordSize;
    };
    const uint8_t *record = recordAt(slot);
    // All 128 bytes of the main area are taken; limit caps the usable part at index 127.
    QByteArray text(reinterpret_cast<const char *>(record) + LeadSize, TextSize);
    limit = std::min<int>(record[18], Continued);
    int current = slot;
    int length = record[18];
    while (length == Continued) {
        // The next slot is named by bytes 1-2 of the record physically after this one.
        const qsizetype pointer = HeaderSize + qsizetype(current + 1) * RacRecordSize + 1;
        // A missing next physical record ends the chain with what was read so far.
        if (pointer + 2 > data.size())
            break;
        const int next = wordAt(reinterpret_cast<const uint8_t *>(data.data()) + pointer);
        // visited stops chains that loop or reuse a record; next below visited.size() also keeps
        // the continuation inside data.
        if (next >= int(visited.size()) || visited[size_t(next)])
            break;
        visited[size_t(next)] = true;
        const uint8_t *continuation = recordAt(next);
        length = continuation[18];
        const int taken = std::min<int>(length, Continued);
        if (text.size() + taken > MaxText)
            break;
        // Skipping the continuation's index 0 lets its bytes 1..taken follow directly, so limit
        // stays the last valid index of text.
        text.append(reinterpret_cast<const char *>(continuation) + LeadSize + 1, taken);
        limit += taken;
        current = next;
    }
    return text;
}

void readLines(const QByteArray &text, int limit, BlockImage &image)
{
    const auto at = [&](int i) { return uint8_t(text[i]); };
    int line = at(1) > 11 ? 0 : at(1);
    int pos = 2;
    while (pos < limit && line < Core::MaxLines) {
        // Three 0x80 bytes, as PU2020 blocks put after the vertical position, are passed over.
        if (pos + 2 <= limit && at(pos) == 0x80 && at(pos + 1) == 0x80 && at(pos + 2) == 0x80)
            pos += 3;
        // An empty line record (mark, alignment, attribute 3) followed by another mark only moves
        // to the next line; the loop leaves the last line for one record to be read.
        while (pos + 5 <= limit && line < Core::MaxLines - 1 && at(pos) == LineMark &&
               at(pos + 2) == 3 && at(pos + 3) == LineMark && at(pos + 5) == 3) {
            pos += 3;
            ++line;
        }
        if (pos <= limit && at(pos) == LineMark)
            ++pos;
        // Both the alignment and the attribute byte must lie within limit.
        if (pos + 1 > limit)
            break;
        uint8_t alignment = at(pos);
        uint8_t attribute = at(pos + 1);
        pos += 2;
        if (alignment == 6 && attribute == 3)
            alignment = 2;
        else if (alignment > 2)
            alignment = 1;
        image.alignment[size_t(line)] = alignment;
        auto &cells = image.grid[size_t(line)];
        int column = 1;
        // Text runs to the next line mark or to limit; bytes past MaxLineBytes are dropped.
        for (; pos <= limit && at(pos) != LineMark; ++pos) {
            // A pushed italic, as in PAC blocks: it takes no column.
            if (at(pos) == 0xFF)
                ++image.attribute[size_t(line)];
            else if (column <= MaxLineBytes)
                cells[size_t(column++)] = at(pos);
        }
        cells[0] = uint8_t(std::max<int>(cells[0], column - 1));
        ++line;
    }
}

} // namespace

bool ReadRac(QByteArrayView data, Core::TMemManager &document, const BroadcastSettings &settings,
             FormatOperation &operation, const ConversionTable *table)
{
    BlockCodec codec(settings, operation, table);
    // Clearing comes before any check, so a refused file leaves the document at a count of 1, not
    // the old subtitles.
    document.Clear();
    // Only whole records count as slots; a partial record at the end is ignored.
    const qsizetype slotCount =
        data.size() < HeaderSize ? 0 : (data.size() - HeaderSize) / RacRecordSize;
    if (slotCount < 1) {
        document.SetCount(1);
        operation.warn(QStringLiteral("The file is too short to hold a subtitle record."));
        operation.progress(0);
        return false;
    }
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
    const uint8_t *first = bytes + HeaderSize;
    const int count = wordAt(first + 1);
    // Low byte from the header's third byte, high byte from the first record's byte 0; files from
    // WriteRac start at slot 0.
    int slot = bytes[2] + first[0] * 256;
    // The record reading starts at must be a subtitle record: anything else is not a RAC file.
    if (slot >= slotCount ||
        !isSubtitleRecord(bytes + HeaderSize + qsizetype(slot) * RacRecordSize)) {
        document.SetCount(1);
        operation.warn(QStringLiteral("The file is not a Screen RAC file: its first record is no "
                                      "subtitle record."));
        operation.progress(0);
        return false;
    }

    // Shared with readText, so continuations are never read again as subtitles.
    std::vector<bool> visited(size_t(slotCount), false);
    std::vector<int> places;  // document index -> decoded block, -1 for an empty place
    std::vector<bool> filled; // per document index, not moved by inserts
    std::vector<MQText> decoded;
    Inserts inserts;
    BlockImage image;
    int previousTarget = 0;
    int read = 0;
    for (;;) {
        if (slot >= slotCount || visited[size_t(slot)]) {
            operation.warn(QStringLiteral("A subtitle record link points outside the file or "
                                          "back to a record already read; reading stopped there."));
            break;
        }
        visited[size_t(slot)] = true;
        const uint8_t *record = bytes + HeaderSize + qsizetype(slot) * RacRecordSize;
        // The end record stops reading before anything is decoded.
        if (isEndRecord(record, count))
            break;
        image.clear(codec.defaultAlignment());
        int limit = 0;
        const QByteArray text = readText(data, slot, visited, limit);
        const int number = wordAt(record + 7);
        const uint8_t kind = record[9];
        image.setCueWords(0, wordAt(record + 10), wordAt(record + 12));
        image.setCueWords(1, wordAt(record + 14), wordAt(record + 16));
        // A text index 1 of 0xFF, or a limit of 1 as in WriteRac's empty subtitle, leaves the
        // image cleared.
        if (limit > 1 && uint8_t(text[1]) != 0xFF)
            readLines(text, limit, image);
        // Each record is decoded once; places refers to it by index, so inserted copies share one
        // block.
        codec.decode(image, read, decoded.emplace_back());
        const int block = int(decoded.size()) - 1;

        auto insertCopies = [&](int times) {
            // Copies go right after the place of number shifted by the inserts up to it, or at the
            // end while places is shorter.
            const size_t at = std::min(places.size(), size_t(number + inserts.upTo(number) + 1));
            places.insert(places.begin() + qsizetype(at), size_t(times), block);
            inserts.deltas.emplace_back(number, times);
        };
        int target = number + inserts.upTo(number);
        // Trace: number 5, kind 0x61, no inserts: d is 0, one copy goes at index 6, target 6. Then
        // number 5, kind 0x62: d is 1, r is 2, one more copy at index 7, target 7.
        if (kind > Kind) {
            const int r = kind - Kind;
            // d is the count of copies already inserted at exactly this number.
            const int d = inserts.upTo(number) - (number > 0 ? inserts.upTo(number - 1) : 0);
            if (d == 0 || r > d) {
                insertCopies(r - d);
                target = number + inserts.upTo(number);
            } else if (r < d) {
                // A rank below those already made goes back d-r places among the copies; an equal
                // rank reuses the last place.
                target = number + inserts.upTo(number) - (d - r);
            } else {
                target = previousTarget;
            }
        }
        if (size_t(target) >= places.size())
            places.resize(size_t(target) + 1, -1);
        places[size_t(target)] = block;
        if (size_t(target) >= filled.size())
            filled.resize(size_t(target) + 1, false);
        // Only places a record wrote reach the document; inserted copies no record took are
        // dropped.
        filled[size_t(target)] = true;
        previousTarget = target;
        // A cancel returns false with the document left cleared.
        if (count > 0 && !operation.progress(int(qint64(read) * 100 / count)))
            return false;
        ++read;

        const uint16_t next = wordAt(record + 5);
        if (next >= LastNext)
            break;
        slot = next;
    }

    for (size_t i = 0; i < places.size(); ++i)
        if (i < filled.size() && filled[i] && places[i] >= 0)
            document.Add(decoded[size_t(places[i])]);
    if (document.Count() == 0)
        document.SetCount(1);
    document.SetCurrent(0);

    // The PU2000 reading clears and refills the document, and its result is returned.
    if (codec.pu2020() && codec.pu2000SignsFound() && !codec.colourCodesFound() &&
        operation.askYesNo(PU2000QuestionText, false)) {
        BroadcastSettings pu2000 = settings;
        pu2000.pu2020 = false;
        return ReadRac(data, document, pu2000, operation, table);
    }
    operation.progress(0);
    return true;
}

QByteArray WriteRac(const Core::TMemManager &document, const BroadcastSettings &settings,
                    FormatOperation &operation, const ConversionTable *table)
{
    BlockCodec codec(settings, operation, table);
    const int count = document.Count();
    std::vector<Record> records;
    std::vector<int> mainSlots;
    BlockImage image;
    for (int i = 0; i < count; ++i) {
        codec.encode(document.At(i), i, image);
        const int slot = int(records.size());
        mainSlots.push_back(slot);
        Record lead{};
        // Only the first record holds the count in bytes 1-2, which the reader takes to find the
        // end record.
        lead[0] = i == 0 ? 0x00 : 0x1B;
        setWord(&lead[1], i == 0 ? uint16_t(count) : uint16_t(0xFFFF));
        // The previous link names the physically preceding slot, which may be a continuation of
        // the previous subtitle.
        setWord(&lead[3], i == 0 ? FirstPrevious : uint16_t(slot - 1));
        setWord(&lead[7], uint16_t(i));
        lead[9] = Kind;
        setCueWords(&lead[10], image, 0);
        setCueWords(&lead[14], image, 1);

        RecordWriter writer(records, slot, lead);
        bool started = false;
        // Leading empty lines are skipped; from the first line with text on, every line is
        // written, an empty one as mark, alignment and attribute.
        for (int line = 0; line < Core::MaxLines; ++line) {
            const int length = image.lineLength(line);
            if (length == 0 && !started)
                continue;
            if (!started) {
                // 00 and the first line's index fill text indexes 0 and 1, where readLines looks
                // for the starting line.
                writer.store(0x00);
                writer.store(uint8_t(line));
                started = true;
            }
            writer.store(LineMark);
            writer.store(image.alignment[size_t(line)]);
            writer.store(image.attribute[size_t(line)]);
            for (int column = 1; column <= length; ++column)
                writer.store(image.grid[size_t(line)][size_t(column)]);
        }
        if (!started) {
            // A subtitle without text is five bytes with length 1, which the reader's limit check
            // leaves empty.
            for (uint8_t b : {0x00, 0x00, 0xFE, 0x01, 0x03})
                writer.store(b);
            writer.finish(1);
        } else {
            writer.finish(-1);
        }
        if (count > 1)
            operation.progress(int(qint64(i) * 100 / (count - 1)));
    }
    // Links follow the records as laid out, continuations included.
    for (int i = 0; i < count; ++i) {
        // Every record of subtitle i, continuations included, links to the next main slot; the
        // last subtitle's records get LastNext.
        const int end = i + 1 < count ? mainSlots[size_t(i) + 1] : int(records.size());
        const uint16_t next = i + 1 < count ? uint16_t(mainSlots[size_t(i) + 1]) : LastNext;
        for (int s = mainSlots[size_t(i)]; s < end; ++s)
            setWord(&records[size_t(s)][5], next);
    }
    const int used = int(records.size());
    if (used > RacSlots)
        operation.warn(QStringLiteral("The subtitles need %1 records; Screen RAC systems read at "
                                      "most %2.")
                           .arg(used)
                           .arg(RacSlots));

    // Built to pass isEndRecord; its cue words are 0xFFFF.
    Record end{};
    end[0] = 0x1B;
    setWord(&end[1], 0xFFFF);
    setWord(&end[3], uint16_t(count - 1));
    setWord(&end[5], LastNext);
    setWord(&end[7], uint16_t(count + 1));
    end[9] = Kind;
    setWord(&end[10], 0xFFFF);
    setWord(&end[14], 0xFFFF);
    end[18] = 1;
    end[LeadSize + 1] = 0xFF;
    records.push_back(end);

    QByteArray out;
    // Zero records pad to RacSlots besides the end record, which used does not count.
    const int padding = std::max(0, RacSlots - used);
    out.reserve(HeaderSize + (used + 1 + padding) * RacRecordSize + 3);
    out.append("\x9B\x06\x00", 3);
    for (const Record &record : records)
        out.append(reinterpret_cast<const char *>(record.data()), RacRecordSize);
    out.append(QByteArray(qsizetype(padding) * RacRecordSize, '\0'));
    out.append(QByteArray(3, '\0'));
    codec.finishWrite();
    operation.progress(0);
    return out;
}

} // namespace Mq::Formats::Broadcast
