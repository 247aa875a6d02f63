// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockcodec.h"

#include "colourtags.h"

#include <core/taggedtext.h>
#include <platform/codepage/codepage.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Mq::Formats::Broadcast {

using Core::MQText;
namespace CP = Platform::CodePage;

namespace {

// The document's dash: PU2000 writes it as '-' after turning '-' into '_', PU2020 writes it as
// '_', and decodeLine maps both back by variant and forceHyphen.
constexpr char16_t EnDash = 0x2013;
// Written before 'C' and the note text at the end of the last line; decodeLine cuts the line at
// the first one it meets.
constexpr char16_t NoteMark = 0x1F;
// Counted after the dots are taken out of the note; a longer note is cut to this many characters
// with a warning.
constexpr int MaxNoteChars = 50;

// The characters a decoded line is looked through for: dashes, italic and colour signs, the
// note mark.
constexpr auto Special = [] {
    // 0x60 entries reach '_' (0x5F), the highest character listed; decodeLine tests a character
    // against the size before indexing, so anything higher is passed over.
    std::array<bool, 0x60> special{};
    for (char16_t ch : {u'_', u'-', u'<', u'>', NoteMark})
        special[ch] = true;
    // Control characters 1..8: 1 and 2 are checked on their own, 3..8 count as colour codes.
    for (char16_t ch = 1; ch <= 8; ++ch)
        special[ch] = true;
    return special;
}();

bool isCodeChar(QChar ch, int from, int to)
{
    return ch.unicode() >= from && ch.unicode() <= to;
}

bool containsCode(const QString &s, int from, int to)
{
    return std::any_of(s.begin(), s.end(), [&](QChar ch) { return isCodeChar(ch, from, to); });
}

QString lineTooLongWarning(int index)
{
    return QStringLiteral("Text at index: %1 was too long for a line and was cut to %2 bytes.")
        .arg(index)
        .arg(MaxLineBytes);
}

} // namespace

// m_empty is declared before both codecs, so it is built by the time they are given it; without a
// table the PU2020 codec runs on the empty one. m_pu2020 starts from the settings, but a read may
// switch it on.
BlockCodec::BlockCodec(const BroadcastSettings &settings, FormatOperation &operation,
                       const ConversionTable *table)
    : m_settings(settings), m_op(operation),
      m_plainCodec(m_empty, CP::systemAnsi(), CP::systemOem()),
      m_tableCodec(table ? *table : m_empty, CP::systemAnsi(), CP::systemOem()),
      m_pu2020(settings.pu2020)
{}

QByteArray BlockCodec::encodeLine(const MQText &text, int line, int index)
{
    // The last line is still written when it is empty but the subtitle has a note, since the note
    // rides on it.
    const bool noteLine = line == Core::MaxLines - 1 && !text.Notes.isEmpty();
    if (text.Lines[size_t(line)].isEmpty() && !noteLine)
        return {};
    QString s = text.Lines[size_t(line)];
    if (m_pu2020) {
        s = TagsToCodes(s, text.Tags, PacCodes);
        s.replace(QChar(EnDash), u'_');
    } else {
        if (!text.Tags.isEmpty()) {
            // Only the first tag is looked at, and the question comes at most once per codec: Yes
            // abandons the write by throwing, No sets m_coloursDropped so later subtitles skip it.
            if (!m_coloursDropped && text.Tags.first().contains(u"font")) {
                if (m_op.askYesNo(QStringLiteral("Colors will not be saved unless PU2020 is "
                                                 "specified as output format, switch to that "
                                                 "format?"),
                                  false))
                    throw EPU2020FormatDetected();
                m_coloursDropped = true;
            }
            // Tied to the last line so the warning comes once per subtitle with tags.
            if (m_coloursDropped && line == Core::MaxLines - 1)
                m_op.warn(QStringLiteral("Formatting such as colors cannot be saved in pu2000 "
                                         "format, so they were removed."));
        }
        // Markers have no PU2000 byte, whatever the tag holds.
        s = Core::StripTagMarkers(s);
        // Order matters: '-' goes to '_' before the en dash goes to '-', otherwise the en dash
        // would end as '_' too.
        s.replace(u'-', u'_');
        s.replace(QChar(EnDash), u'-');
    }
    // m_lost adds up over the whole write; finishWrite reports the total.
    QByteArray bytes = (m_pu2020 ? m_tableCodec : m_plainCodec).encode(s, m_lost);

    if (noteLine) {
        if (m_pu2020) {
            QString note = text.Notes;
            note.remove(u'.');
            // The reader turns '_' of the whole line, note included, into the dash.
            note.replace(QChar(EnDash), u'_');
            if (note.size() > MaxNoteChars) {
                note.truncate(MaxNoteChars);
                m_op.warn(QStringLiteral("Note at index: %1 was too large truncated to: %2")
                              .arg(index)
                              .arg(note));
            }
            // Read back through the same pages as the line, so the note is written likewise.
            bytes.append(char(NoteMark)).append('C').append(m_tableCodec.encode(note, m_lost));
        } else {
            m_op.warn(QStringLiteral("Notes cannot be saved in pu2000 format, so they were "
                                     "removed."));
        }
    }
    return bytes;
}

void BlockCodec::encode(const MQText &text, int index, BlockImage &image)
{
    // Each subtitle starts from spaces and zero lengths, so cells past a shorter line hold spaces,
    // not the previous block's bytes.
    image.clear(defaultAlignment());
    image.number = uint16_t(index);
    // Clamped so that 3 + push, used only when push is negative, stays 0..2.
    const int push = std::clamp(m_settings.pushItalics, -3, 3);
    for (int line = 0; line < Core::MaxLines; ++line) {
        QByteArray bytes = encodeLine(text, line, index);
        uint8_t &alignment = image.alignment[size_t(line)];
        uint8_t &attribute = image.attribute[size_t(line)];
        alignment = AlignmentByte(text.Alignment[size_t(line)], defaultAlignment());
        attribute = 3;
        const QString trimmed = text.Lines[size_t(line)].trimmed();
        // Example: push -2 on a line whose trimmed text starts with '<' adds 0x04 to its alignment
        // byte and makes the attribute 1; push 2 puts two 0xFF bytes before the line's bytes.
        if (push != 0 && trimmed.startsWith(u'<')) {
            if (push < 0) {
                alignment |= 0x04;
                attribute = uint8_t(3 + push);
            } else {
                bytes.prepend(QByteArray(push, char(0xFF)));
            }
        }
        // Cut after the 0xFF bytes are added, so they count toward the 198.
        if (bytes.size() > MaxLineBytes) {
            bytes.truncate(MaxLineBytes);
            m_op.warn(lineTooLongWarning(index));
        }
        auto &cells = image.grid[size_t(line)];
        // Bytes go from column 1 and column 0 takes their count, which lineLength later caps at
        // 198.
        std::copy(bytes.cbegin(), bytes.cend(), cells.begin() + 1);
        cells[0] = uint8_t(bytes.size());
    }
    image.putCues(text.InCue, text.OutCue);
    // Only PU2000 runs the pass; a positive result gets the same warning as a cut line.
    if (!m_pu2020 && m_pu2000.run(image, false) > 0)
        m_op.warn(lineTooLongWarning(index));
}

QString BlockCodec::decodeLine(const BlockImage &image, int line, MQText &text)
{
    const auto &cells = image.grid[size_t(line)];
    // lineLength ignores trailing spaces, so a line of spaces decodes to a null string.
    const int length = image.lineLength(line);
    if (length == 0)
        return {};
    QByteArrayView raw(reinterpret_cast<const char *>(cells.data()) + 1, length);
    // The text ends at the first NUL byte within that length.
    if (const void *nul = std::memchr(raw.data(), 0, size_t(raw.size())))
        raw.truncate(static_cast<const char *>(nul) - raw.data());
    QString s = (m_pu2020 ? m_tableCodec : m_plainCodec).decode(raw);

    // Dashes, the signs the checks below look for and the note mark, in one pass over the line.
    const char16_t underscore = m_settings.forceHyphen ? u'-' : m_pu2020 ? EnDash : u'-';
    const char16_t hyphen = m_settings.forceHyphen || m_pu2020 ? u'-' : EnDash;
    bool opens = false, closes = false, two = false, sign = false, code = false;
    qsizetype note = -1;
    char16_t *const begin = reinterpret_cast<char16_t *>(s.data());
    char16_t *const end = begin + s.size();
    for (char16_t *c = begin; c != end; ++c) {
        if (*c >= Special.size() || !Special[*c])
            continue;
        switch (*c) {
        case u'_':
            *c = underscore;
            break;
        case u'-':
            *c = hyphen;
            break;
        case u'<':
            opens = true;
            break;
        case u'>':
            closes = true;
            break;
        case 1:
            sign = true;
            break;
        case 2:
            two = true;
            break;
        case NoteMark:
            if (note < 0)
                note = c - begin;
            break;
        // Codes 3..8 reach here and mark the line as holding colour codes.
        default:
            code = code || isCodeChar(QChar(*c), 3, 8);
            break;
        }
    }
    // A lone 2 closing an opened italic is the old italic sign, not green.
    if (opens && !closes && two) {
        std::replace(begin, end, char16_t(2), u'>');
        // This also stops the colour question and strips codes 2..8 from every later line of the
        // read.
        m_coloursDropped = true;
        two = false;
    }
    // Both flags only ever turn on and hold for the whole read.
    m_pu2000Signs = m_pu2000Signs || sign || two;
    m_colourCodes = m_colourCodes || code;

    // A note needs at least one character after the mark; the mark and the 'C' after it are
    // skipped, and notes from several lines are appended. A mark at the very end stays in the
    // line.
    if (note >= 0 && note < s.size() - 1) {
        if (m_pu2020)
            text.Notes += s.mid(note + 2);
        else
            m_op.warn(QStringLiteral("Notes was found and removed because program is running "
                                     "in pu2000 mode."));
        s.truncate(note);
    }
    return s;
}

void BlockCodec::decode(BlockImage &image, int index, MQText &text)
{
    // A PU2000 read runs the pass before anything is decoded; a PU2020 read skips it.
    if (!m_pu2020)
        m_pu2000.run(image, true);
    // The tags collect in a list kept from subtitle to subtitle, which holds its room.
    text.Tags.swap(m_tags);
    for (int line = 0; line < Core::MaxLines; ++line) {
        text.Alignment[size_t(line)] = JustificationOfByte(image.alignment[size_t(line)]);
        // An empty line keeps whatever text already held there.
        if (image.grid[size_t(line)][0] == 0)
            continue; // nothing to decode, look at or store
        QString s = decodeLine(image, line, text);
        if (!m_coloursDropped) {
            // Asked at most once: Yes switches the rest of the read to PU2020, No strips codes
            // from this line on. Code 1 alone does not trigger it.
            if (!m_pu2020 && containsCode(s, 2, 8)) {
                if (m_op.askYesNo(QStringLiteral("Color codes found! Should file be loaded as "
                                                 "PU2020 file."),
                                  false))
                    m_pu2020 = true;
                else
                    m_coloursDropped = true;
            }
            if (m_pu2020 && !m_coloursDropped && !CodesToTags(s, text, PacCodes))
                m_op.warn(QStringLiteral("Subtitle at index: %1 has more than %2 colour "
                                         "changes; the colours after them were dropped.")
                              .arg(index)
                              .arg(Core::MaxTags));
        }
        if (m_coloursDropped && !s.isEmpty())
            s.erase(
                std::remove_if(s.begin(), s.end(), [](QChar ch) { return isCodeChar(ch, 2, 8); }),
                s.end());
        if (!s.isNull())
            text.Lines[size_t(line)] = std::move(s);
    }
    // Lines above the last that were left empty take the last line's justification.
    for (int line = 0; line < Core::MaxLines - 1; ++line)
        if (text.Lines[size_t(line)].isEmpty())
            text.Alignment[size_t(line)] = text.Alignment[Core::MaxLines - 1];
    text.InCue = image.inCue(m_frameTimes);
    text.OutCue = image.outCue(m_frameTimes);
    // Subtitles in the same colours share one list, as they share its strings.
    if (text.Tags == m_lastTags) {
        text.Tags.swap(m_tags);
        m_tags.clear();
        text.Tags = m_lastTags;
    } else {
        m_lastTags = text.Tags;
    }
}

void BlockCodec::finishWrite()
{
    // One warning for the whole write, with the count summed by every encodeLine call.
    if (m_lost > 0)
        m_op.warn(LostCharactersWarning(m_lost));
}

} // namespace Mq::Formats::Broadcast
