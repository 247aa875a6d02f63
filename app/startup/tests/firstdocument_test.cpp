// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/startup/firstdocument.h>

#include <gtest/gtest.h>

using namespace Mq::App;
using Mq::Core::TMemManager;

namespace {

// Files named "ok*" open with three subtitles; others fail after leaving a partial document.
bool fakeOpen(const QString &file, TMemManager &doc, QStringList &tried)
{
    tried << file;
    doc.AddEmpty();
    if (!file.startsWith(QLatin1String("ok")))
        return false;
    doc.AddEmpty();
    return true;
}

} // namespace

TEST(FirstDocument, ReloadAndCommandLineTable)
{
    struct Case
    {
        bool reload;
        const char *commandFile; // empty: none
        QStringList recent;
        bool runs;
        const char *fileName;
        QStringList tried;
    } cases[] = {
        {true, "", {}, false, "", {}},
        {false, "", {"ok1.pac"}, false, "", {}},
        {true, "", {"bad.pac", "ok2.pac"}, true, "ok2.pac", {"bad.pac", "ok2.pac"}},
        {false, "ok.pac", {"ok1.pac"}, true, "ok.pac", {"ok.pac"}},
        // Reload off and the command-line file fails: the recent files are tried in order.
        {false,
         "missing.pac",
         {"bad.pac", "ok3.pac"},
         true,
         "ok3.pac",
         {"missing.pac", "bad.pac", "ok3.pac"}},
        {true, "missing.pac", {}, true, "Untitled", {"missing.pac"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commandFile);
        CommandLineOptions cl;
        cl.file = QString::fromLatin1(c.commandFile);
        cl.fileFound = !cl.file.isEmpty();
        QStringList tried;
        auto result =
            OpenFirstDocument(cl, c.recent, c.reload, [&](const QString &f, TMemManager &d) {
                return fakeOpen(f, d, tried);
            });
        ASSERT_EQ(result.has_value(), c.runs);
        EXPECT_EQ(tried, c.tried);
        if (!result)
            continue;
        EXPECT_EQ(result->fileName, QString::fromLatin1(c.fileName));
        ASSERT_TRUE(result->document);
        // A failed attempt leaves nothing: either the opened file or the clean start document.
        EXPECT_EQ(result->document->Count(), result->opened ? 3 : 1);
    }
}
