// SPDX-License-Identifier: GPL-3.0-or-later
// One subtitle record and the document's array of them. Plain values: copied whole on get and put.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace Mq::Core {

constexpr int MaxLines = 12;

enum class MQTextType : uint8_t { Normal = 0, Teletext = 1 };

// Row justification; the names are also those the script interface shows.
enum SubtitleAlignment : uint8_t {
    subDummy = 0,
    subLeft = 1,
    subCenter = 2,
    subRight = 3,
    subCenteredLeft = 4,
};

// A default-constructed record is the zero-filled one (empty rows, alignment 0, cues 0) that
// growing the document produces; InitMQText() gives the fresh record of a new subtitle.
struct MQText
{
    std::array<QString, MaxLines> Lines; // bottom-aligned rows
    std::array<uint8_t, MaxLines> Alignment{};
    int32_t InCue = 0; // milliseconds, -1 when unset
    int32_t OutCue = 0;
    QString Notes;
    QStringList Tags; // tag n is anchored by the marker U+E000 + n
    MQTextType TextType = MQTextType::Normal;

    bool operator==(const MQText &) const = default;
};

} // namespace Mq::Core

// Every member is relocatable: inserting into a long document moves memory, not records.
Q_DECLARE_TYPEINFO(Mq::Core::MQText, Q_RELOCATABLE_TYPE);

namespace Mq::Core {

using MQTexts = QList<MQText>;

// 12 empty rows justified left, both cues unset, no note, no tags, normal text.
MQText InitMQText();

// Equal rows; equal alignment on every row that is non-empty in either; equal cues, notes and tag
// texts. The text type is not compared.
bool SameRecord(const MQText &a, const MQText &b);

} // namespace Mq::Core
