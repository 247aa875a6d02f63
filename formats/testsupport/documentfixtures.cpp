// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentfixtures.h"

#include <core/taggedtext.h>
#include <core/timecode.h>

#include <QFile>

#include <random>

namespace Mq::Formats::TestSupport {

namespace {

// Ordinary words, words with letters outside ASCII and words holding quote, ampersand and slash
// characters; each is picked with equal chance from the whole list.
const QStringList Words = {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                           QStringLiteral("delta"), QStringLiteral("ærø"),  QStringLiteral("\"q\""),
                           QStringLiteral("a&b"),   QStringLiteral("x/y"),  QStringLiteral("café")};
// Used only when options.unicode is set; the pick of 0 to 2 matches the three entries.
const QStringList WideWords = {QStringLiteral("Ωμέγα"), QStringLiteral("日本"),
                               QStringLiteral("\u2013dash")};

} // namespace

// All randomness comes from one mt19937 seeded with options.seed, so the same options give the
// same document with the same standard library.
std::unique_ptr<Core::TMemManager> MakeRandomDocument(const RandomDocumentOptions &options)
{
    std::mt19937 rng(options.seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto doc = std::make_unique<Core::TMemManager>();
    doc->Clear();
    // Cues start at frame 25; each subtitle lasts 10 to 100 frames and is followed by a gap of 0
    // to 20 frames, so every OutCue is after its InCue and no two subtitles overlap.
    int32_t frame = 25;
    for (int i = 0; i < options.count; ++i) {
        Core::MQText t = Core::InitMQText();
        t.InCue = Core::FramesToMs(frame);
        frame += pick(10, 100);
        t.OutCue = Core::FramesToMs(frame);
        frame += pick(0, 20);
        const int lines = pick(1, 4);
        for (int l = 0; l < lines; ++l) {
            // Lines fill the bottom rows: with three lines and twelve rows they go to rows 9, 10
            // and 11, leaving no empty row between them.
            const auto row = size_t(Core::MaxLines - lines + l);
            QStringList words;
            for (int w = pick(1, 4); w > 0; --w)
                words << (options.unicode && pick(0, 3) == 0
                              ? WideWords[pick(0, 2)]
                              : Words[pick(0, int(Words.size()) - 1)]);
            // A one-in-three chance to wrap the first word in '<' and '>'.
            if (options.italics && pick(0, 2) == 0)
                words[0] = QLatin1Char('<') + words[0] + QLatin1Char('>');
            t.Lines[row] = words.join(QLatin1Char(' '));
            // Needs maxJustification of at least 1, or the distribution's range is empty.
            t.Alignment[row] = uint8_t(pick(1, options.maxJustification));
        }
        if (options.tags && pick(0, 2) == 0) {
            const auto row = size_t(Core::MaxLines - 1);
            t.Tags << QStringLiteral("font color=\"#FF0000\" back-color=\"#000000\"");
            // Marker 0 at the front of the bottom line refers to the first entry in Tags.
            t.Lines[row].prepend(Core::TagMarker(0));
        }
        if (options.notes && pick(0, 1) == 0)
            t.Notes = pick(0, 1) ? QStringLiteral("note <%1> & more").arg(i)
                                 : QStringLiteral("first\r\nsecond line");
        if (options.closedType && pick(0, 3) == 0)
            t.TextType = Core::MQTextType::Teletext;
        doc->Add(t);
    }
    return doc;
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ScriptedPrompter::askYesNo(const QString &question, bool defaultAnswer)
{
    questions << question;
    // Answers are used front first; the question is recorded even when the default is returned.
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

void ScriptedPrompter::inform(const QString &message)
{
    messages << message;
}

} // namespace Mq::Formats::TestSupport
