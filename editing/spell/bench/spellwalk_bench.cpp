// SPDX-License-Identifier: GPL-3.0-or-later
// The spell-check walk over a 10,000-subtitle document whose words are all correct, so it runs
// from the first subtitle to "finished" without a stop (goal: under 1 s). Measured with the
// installed en_US dictionary when there is one, and with a small generated dictionary.
#include <editing/spell/hunspellengine.h>
#include <editing/spell/spellwalk.h>
#include <editing/spell/testsupport/testdictionary.h>

#include <core/memmanager.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Mq::Editing::Spell;

namespace {

// Two rows a subtitle, seven to twelve words each, with italics, a tag marker, punctuation and
// numbers between them.
void fill(Mq::Core::TMemManager &doc, const QStringList &words)
{
    doc.Clear();
    for (int i = 0; i < 10000; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        for (int row = 10; row < 12; ++row) {
            QString line;
            const int n = 7 + (i + row) % 6;
            for (int w = 0; w < n; ++w) {
                if (w > 0)
                    line += (w % 5 == 0) ? QStringLiteral(", ") : QStringLiteral(" ");
                line += words[(i * 7 + row * 3 + w * 11) % words.size()];
            }
            if (i % 3 == 0)
                line = QStringLiteral("<") + line + QStringLiteral(">");
            if (i % 4 == 0)
                line.prepend(QChar(0xE000));
            line += QStringLiteral(" ") + QString::number(i) + QStringLiteral("!");
            t.Lines[row] = line;
        }
        t.Tags = QStringList{QStringLiteral("b")};
        doc.Add(t);
    }
}

void walk(benchmark::State &state, SpellEngine &engine, const QStringList &words)
{
    Mq::Core::TMemManager doc;
    fill(doc, words);
    for (auto _ : state) {
        SpellWalk w(doc, engine);
        w.Start(0);
        if (w.Check() != SpellWalk::State::Finished) {
            state.SkipWithError(("stopped at " + w.Word()).toUtf8().constData());
            return;
        }
    }
}

void WalkSmallDictionary(benchmark::State &state)
{
    QTemporaryDir dir;
    Testing::WriteTestDictionary(dir.filePath("dicts"), dir.filePath("user"));
    HunspellEngine engine(dir.filePath("user"), {dir.filePath("dicts")}, QStringLiteral("bench"));
    walk(state, engine, Testing::TestWords());
}
BENCHMARK(WalkSmallDictionary)->Unit(benchmark::kMillisecond);

void WalkEnglishDictionary(benchmark::State &state)
{
    QTemporaryDir dir;
    HunspellEngine engine(dir.filePath("user"), SystemDictionaryFolders(), QStringLiteral("bench"));
    if (engine.mainDictionary() != HunspellEngine::DefaultDictionary()) {
        state.SkipWithError("no en_US dictionary installed (hunspell-en-us)");
        return;
    }
    // Common subtitle words, many of them inflected, so hunspell's affix rules do real work.
    const QStringList words =
        QStringLiteral(
            "the you and what are this that have know not was for with your here there going "
            "think right just about come want would could should people really something nothing "
            "everything tonight tomorrow yesterday walked talking looked believes wondering "
            "children families beautiful happiness understand remember forgotten listening "
            "telephone hospital murderer detective investigation beginning")
            .split(QLatin1Char(' '));
    walk(state, engine, words);
}
BENCHMARK(WalkEnglishDictionary)->Unit(benchmark::kMillisecond);

} // namespace
