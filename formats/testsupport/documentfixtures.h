// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixtures for the format tests: generated documents and a prompter that answers from a
// script and records what it was asked. Test code only.
#pragma once

#include <core/memmanager.h>
#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace Mq::Formats::TestSupport {

struct RandomDocumentOptions
{
    int count = 20;
    uint32_t seed = 1;
    int maxJustification = 4; // 1..4
    bool italics = false;     // '<' and '>' pairs around words
    bool tags = false;        // colour tags anchored in the text
    bool notes = false;       // notes, some with line breaks
    bool closedType = false;  // some subtitles of text type 1
    bool unicode = false;     // characters beyond the ANSI page
};

// Subtitles with frame-aligned cues (25 fps), one to four lines at the bottom, no empty line above
// or between them. The document holds only these subtitles (no zero subtitle).
std::unique_ptr<Core::TMemManager> MakeRandomDocument(const RandomDocumentOptions &options);

// The whole file, or nothing when it cannot be read.
QByteArray ReadFileBytes(const QString &path);

class ScriptedPrompter final : public FormatPrompter
{
public:
    QList<bool> answers; // taken in order; when empty the default answer is given
    QStringList questions;
    QStringList messages;

    bool askYesNo(const QString &question, bool defaultAnswer) override;
    void inform(const QString &message) override;
};

} // namespace Mq::Formats::TestSupport
