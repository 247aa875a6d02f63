// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle content shared by PAC and RAC: a document subtitle to a block image and back, in
// the PU2000 or PU2020 variant, with colour codes, notes, dashes and italics, and the questions
// and warnings that go with them. One codec serves one read or write; it keeps that operation's
// variant and detection flags.
#pragma once

#include "blockimage.h"
#include "broadcastsettings.h"
#include "conversiontable.h"
#include "pu2000.h"

#include <core/mqtext.h>
#include <formats/common/formatoperation.h>

#include <stdexcept>

namespace Mq::Formats::Broadcast {

// Raised by the PAC and RAC writers when the subtitler answers Yes to saving colours as PU2020.
// Nothing has been written then; the caller stores "PU2020 format" and saves again.
class EPU2020FormatDetected final : public std::runtime_error
{
public:
    EPU2020FormatDetected() : std::runtime_error("user_save_as_pu2020_response=yes") {}
};

inline const QString PU2000QuestionText = QStringLiteral(
    "It seems that the file may be in the old PU2000 format, temporarily switch to that format "
    "and reload?");

class BlockCodec final
{
public:
    // table: the PU2020 conversion table, or nullptr when there is none (then PU2020 text
    // passes through the code pages alone). Everything given must outlive the codec.
    BlockCodec(const BroadcastSettings &settings, FormatOperation &operation,
               const ConversionTable *table);

    bool pu2020() const { return m_pu2020; }
    void setPu2020(bool on) { m_pu2020 = on; }
    bool pu2000SignsFound() const { return m_pu2000Signs; }
    bool colourCodesFound() const { return m_colourCodes; }
    uint8_t defaultAlignment() const { return DefaultAlignmentByte(m_settings.formatMode); }

    // Writer: subtitle index of the document into the image, then the PU2000 pass. May throw
    // EPU2020FormatDetected.
    void encode(const Core::MQText &text, int index, BlockImage &image);
    // Reader: the PU2000 pass over the image, then the image to a subtitle. Empty lines above
    // line 12 take line 12's justification. index names the subtitle in warnings. text is a
    // fresh record (no note, no tags; default or InitMQText): it is filled where it lies, so a
    // reader can decode straight into its list.
    void decode(BlockImage &image, int index, Core::MQText &text);

    // Called once at the end of a write: the warnings that count lost characters.
    void finishWrite();

private:
    QByteArray encodeLine(const Core::MQText &text, int line, int index);
    QString decodeLine(const BlockImage &image, int line, Core::MQText &text);

    const BroadcastSettings &m_settings;
    FormatOperation &m_op;
    ConversionTable m_empty;
    TextCodec m_plainCodec;
    TextCodec m_tableCodec;
    Pu2000Pass m_pu2000;
    FrameFieldTimes m_frameTimes;
    QStringList m_lastTags; // those of the subtitle read last
    QStringList m_tags;     // empty; room for the next subtitle's
    bool m_pu2020;
    bool m_pu2000Signs = false;
    bool m_colourCodes = false;
    bool m_coloursDropped = false;
    int m_lost = 0;
};

} // namespace Mq::Formats::Broadcast
