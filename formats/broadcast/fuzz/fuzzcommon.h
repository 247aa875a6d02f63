// SPDX-License-Identifier: GPL-3.0-or-later
// What the broadcast fuzz targets share: answers taken from the input, small built-in tables and
// the document invariants every reader must keep.
#pragma once

#include <formats/broadcast/blockcodec.h>
#include <formats/broadcast/conversiontable.h>

#include <core/memmanager.h>
#include <core/taggedtext.h>
#include <formats/common/formatoperation.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace Mq::Formats::Broadcast::Fuzz {

// Answers every question with one bit of a byte of the input, in turn.
class BitPrompter final : public FormatPrompter
{
public:
    explicit BitPrompter(uint8_t bits) : m_bits(bits) {}
    bool askYesNo(const QString &, bool) override
    {
        if (++m_asked > 16)
            std::abort(); // a reader that keeps asking is looping
        return (m_bits >> (m_asked % 8)) & 1;
    }
    void inform(const QString &) override {}

private:
    uint8_t m_bits;
    int m_asked = 0;
};

inline const ConversionTable &Pu2020Table()
{
    static const ConversionTable table = ConversionTable::parse(
        u"$E161=229\n$E141=197\n$E265=233\n$E2=96\n$23=163\n$5C=198\n$7E=167\n$20E1=65\n");
    return table;
}

inline const ConversionTable &ScantitlingTable()
{
    static const ConversionTable table =
        ConversionTable::parse(u"$BE=45\n$2D=8211\n$88=60\n$98=62\n$E1E1=229\n");
    return table;
}

// Lines, alignment, tags and cues as the editor expects them; the count bounded by the input.
inline void CheckDocument(const Core::TMemManager &document, size_t inputSize)
{
    if (document.Count() < 1 || size_t(document.Count()) > inputSize + 1)
        std::abort();
    for (const Core::MQText &text : document.Texts()) {
        if (text.Tags.size() > Core::MaxTags || text.InCue < -1 || text.OutCue < -1)
            std::abort();
        for (int line = 0; line < Core::MaxLines; ++line) {
            const uint8_t alignment = text.Alignment[size_t(line)];
            if (!text.Lines[size_t(line)].isEmpty() && (alignment < 1 || alignment > 4))
                std::abort();
            for (QChar ch : text.Lines[size_t(line)])
                if (Core::IsStoredTagMarker(ch) && Core::TagIndexOfMarker(ch) >= text.Tags.size())
                    std::abort();
        }
    }
}

// A PAC or RAC reader and writer over arbitrary bytes: settings from the first byte, answers from
// the second; the document is checked and written back.
template <typename Read, typename Write>
void FuzzBlockFormat(const uint8_t *data, size_t size, Read read, Write write)
{
    if (size < 2)
        return;
    BroadcastSettings settings;
    settings.pu2020 = data[0] & 1;
    settings.forceHyphen = data[0] & 2;
    settings.pushItalics = (data[0] >> 2) % 7 - 3;
    settings.formatMode = (data[0] >> 5) % 4;
    BitPrompter prompter(data[1]);
    FormatOperation operation({}, &prompter);
    Core::TMemManager document;
    const QByteArrayView input(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    read(input, document, settings, operation, &Pu2020Table());
    CheckDocument(document, size);
    try {
        write(document, settings, operation, &Pu2020Table());
    } catch (const EPU2020FormatDetected &) {
    }
}

} // namespace Mq::Formats::Broadcast::Fuzz
