// SPDX-License-Identifier: GPL-3.0-or-later
// The formats as the application wires them: BuiltInFormats over a real preferences model and
// settings store. Each test changes a preference or a stored value, saves or opens a file through
// the registry and looks at the bytes or the document.
#include <app/main/builtinformats.h>

#include <app/preferences/languages.h>
#include <app/preferences/preferences.h>
#include <core/atomicfile.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/taggedtext.h>
#include <formats/common/formatoperation.h>
#include <formats/registry/filefactory.h>
#include <platform/registry/hive.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>

using namespace Mq;
using namespace Mq::App;

namespace {

// Key path shared by the store and stored(). Both must name the same path, or stored() reads
// nothing the store wrote.
const QString Base = QStringLiteral("\\SOFTWARE\\Marrowquill");

// Answers the formats' yes/no questions from a queued list and records every question and message.
// Tests can then count how often the user would have been asked.
class RecordingPrompter final : public Formats::FormatPrompter
{
public:
    QList<bool> answers;
    QStringList asked;
    bool askYesNo(const QString &question, bool defaultAnswer) override
    {
        asked << question;
        // Queued answers are used in order. Once the queue is empty, the caller's default is
        // returned, so a test that queues nothing gets each question's default.
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    // Notices are appended to the same list, so asked.size() counts questions and notices
    // together.
    void inform(const QString &message) override { asked << message; }
};

// The preferences hold the localized display name, not the lcid, so tests translate through the
// supported list.
QString languageName(uint32_t lcid)
{
    for (const LanguageChoice &language : SupportedLanguages())
        if (language.lcid == lcid)
            return language.localizedName;
    // An unknown lcid records a non-fatal failure and yields an empty name; the test keeps
    // running.
    ADD_FAILURE() << "no language " << lcid;
    return {};
}

// Builds a subtitle whose lines sit at the bottom of the fixed Lines array. For lines {"a", "b"},
// "a" lands at MaxLines-2 and "b" at MaxLines-1. More than MaxLines lines would give a negative
// index, so callers pass only a few.
Core::MQText bottom(QStringList lines, int32_t in, int32_t out)
{
    Core::MQText t = Core::InitMQText();
    for (qsizetype i = 0; i < lines.size(); ++i)
        t.Lines[size_t(Core::MaxLines - lines.size() + i)] = lines[i];
    t.InCue = in;
    t.OutCue = out;
    return t;
}

// A file that cannot be opened reads as an empty array, so a missing file fails a comparison
// instead of aborting the test.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are initialized in declaration order, and that order matters. The store takes *hive,
// prefs takes dir.path(), and formats takes prefs, store and the prompter. Moving any of them
// below its user would hand over an uninitialized object.
class WiredFormats : public ::testing::Test
{
protected:
    // Every test starts from the same preferred language, with all built-in formats registered and
    // an empty document.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prefs.LanguageSetComboBox = languageName(0x0809);
        formats.RegisterBuiltInFormats(nullptr);
        doc.Clear();
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    bool save(const char *name)
    {
        // Warnings are cleared first, so each check of warnings sees only this call.
        warnings.clear();
        return formats.Save(path(name), doc, warnings);
    }
    bool open(const QString &file)
    {
        warnings.clear();
        return formats.Open(file, doc, warnings);
    }
    // Reads the raw value the store wrote into the in-memory hive. It is empty if the name was
    // never written.
    std::optional<Platform::Registry::Value> stored(const char *name) const
    {
        return hive->value(Platform::Registry::Root::LocalMachine, Base, QLatin1String(name));
    }

    QTemporaryDir dir;
    std::unique_ptr<Platform::Registry::Hive> hive = Platform::Registry::Hive::inMemory();
    Core::TRegistryManager store{*hive, Base, true};
    Preferences prefs{dir.path()};
    RecordingPrompter prompter;
    BuiltInFormats formats{prefs, store, &prompter};
    Core::TMemManager doc;
    QStringList warnings;
};

} // namespace

TEST_F(WiredFormats, ScantitlingLanguageAndFontsFollowThePreferencesAndTheFileRead)
{
    doc.Add(bottom({"Hej med dig"}, 1000, 3000));
    // Each entry gives the byte expected at offset 146 and the six-character font expected at
    // offsets 187 and 246.
    const struct
    {
        uint32_t lcid;
        uint8_t code;
        const char *font;
    } languages[] = {{0x0406, 0x07, "VFONTL"}, {0x0408, 0x70, "GREEK3"}, {0x0419, 0x56, "KYRILL"}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.font);
        // What the preferences dialog does on a new language: the fonts follow it.
        prefs.LanguageSetComboBox = languageName(l.lcid);
        // Both fonts are cleared, and the save is expected to fill them from the language. The
        // checks on cbScantitlingFont1 and the stored ScantitlingFont2 confirm that, and the
        // stored value shows it was persisted.
        prefs.cbScantitlingFont1.clear();
        prefs.cbScantitlingFont2.clear();
        ASSERT_TRUE(save("a.890")) << warnings.join(u'\n').toStdString();
        const QByteArray file = bytesOf(path("a.890"));
        // Guarantees offsets 146 to 251 exist before they are indexed.
        ASSERT_GE(file.size(), 384);
        EXPECT_EQ(uint8_t(file[146]), l.code);
        EXPECT_EQ(file.mid(187, 6), QByteArray(l.font));
        EXPECT_EQ(file.mid(246, 6), QByteArray(l.font));
        EXPECT_EQ(prefs.cbScantitlingFont1, QLatin1String(l.font));
        EXPECT_EQ(stored("ScantitlingFont2"),
                  Platform::Registry::Value::string(QLatin1String(l.font)));
    }

    // A Danish file opened while the preferences say Russian is saved as Danish again.
    prefs.LanguageSetComboBox = languageName(0x0406);
    // The fonts are set explicitly because the loop left them at the last language's font.
    prefs.cbScantitlingFont1 = prefs.cbScantitlingFont2 = QStringLiteral("VFONTL");
    ASSERT_TRUE(save("danish.890"));
    prefs.LanguageSetComboBox = languageName(0x0419);
    ASSERT_TRUE(save("russian.890"));
    EXPECT_EQ(uint8_t(bytesOf(path("russian.890"))[146]), 0x56);
    // Opening fills the document's metadata language. The next save writes that language, not the
    // preference, as the 0x07 byte on resave shows.
    ASSERT_TRUE(open(path("danish.890")));
    EXPECT_EQ(doc.GetMetaData().Language, QStringLiteral("Danish"));
    ASSERT_TRUE(save("resaved.890"));
    EXPECT_EQ(uint8_t(bytesOf(path("resaved.890"))[146]), 0x07);
    // Choosing another language afterwards applies again.
    prefs.LanguageSetComboBox = languageName(0x0408);
    ASSERT_TRUE(save("resaved.890"));
    EXPECT_EQ(uint8_t(bytesOf(path("resaved.890"))[146]), 0x70);
}

TEST_F(WiredFormats, SpruceDelimitersAreThePreferences)
{
    // Two lines make the output show how lines are joined: "first|second".
    doc.Add(bottom({"first", "second"}, 1000, 2000));
    const struct
    {
        const char *delimiter, *element;
        QByteArray line;
    } cases[] = {
        {"Carriagereturn and Linefeed (Default)", "None",
         "\r\n00:00:01:00,00:00:02:00,first|second\r\n"},
        {"Unicode Linefeed", "Tabulator",
         "\xE2\x80\xA8"
         "00:00:01:00\t,\t00:00:02:00\t,\tfirst|second\xE2\x80\xA8"},
        {"Carriagereturn and Linefeed (Default)", "Space (non standard)",
         "\r\n00:00:01:00,00:00:02:00, first|second\r\n"},
    };
    // UTF-8 is chosen so the second case's line separator appears as the multibyte sequence in its
    // expected record.
    prefs.STLEncodingCombo = QStringLiteral("UTF-8");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        prefs.STLDelimiterCombo = QLatin1String(c.delimiter);
        prefs.STLElementDelimiterCombo = QLatin1String(c.element);
        ASSERT_TRUE(save("a.stl"));
        // contains() is used rather than equality because other content precedes the records in
        // the file.
        EXPECT_TRUE(bytesOf(path("a.stl")).contains(c.line)) << bytesOf(path("a.stl")).constData();
    }
}

TEST_F(WiredFormats, UsfFaceAndDefaultLanguageComeFromTheEditorFontAndThePreferences)
{
    doc.Add(bottom({"Hello"}, 1000, 2000));
    // The editor font lives in the settings store, not the preferences, yet it decides the USF
    // face.
    store.FontName = QStringLiteral("DejaVu Sans");
    prefs.LanguageSetComboBox = languageName(0x0406);
    ASSERT_TRUE(save("a.usf"));
    QByteArray file = bytesOf(path("a.usf"));
    EXPECT_TRUE(file.contains("face=\"DejaVu Sans\"")) << file.constData();
    EXPECT_TRUE(file.contains("<language code=\"DAN\">Danish</language>")) << file.constData();
    // The defaults stay in the document; an empty editor font writes "arial".
    EXPECT_EQ(doc.GetMetaData().LanguageCode, QStringLiteral("DAN"));
    store.FontName.clear();
    ASSERT_TRUE(save("b.usf"));
    EXPECT_TRUE(bytesOf(path("b.usf")).contains("face=\"arial\""));
}

TEST_F(WiredFormats, FormatModeIsTheDefaultAlignmentOfPacLinesWithoutOne)
{
    // An empty first subtitle exercises the fallback to FormatMode, which is read when the file is
    // opened.
    doc.Add(bottom({}, 0, 1000)); // no text: the block gives no alignment
    doc.Add(bottom({"text"}, 2000, 3000));
    ASSERT_TRUE(save("a.pac"));
    const struct
    {
        int formatMode;
        uint8_t justification;
    } cases[] = {{1, Core::subLeft}, {2, Core::subCenter}, {3, Core::subRight}};
    for (const auto &c : cases) {
        store.FormatMode = c.formatMode;
        // The same file is reopened each time, so only FormatMode differs between iterations.
        ASSERT_TRUE(open(path("a.pac")));
        ASSERT_EQ(doc.Count(), 2);
        EXPECT_EQ(doc.At(0).Alignment[11], c.justification) << c.formatMode;
    }
}

TEST_F(WiredFormats, YesToPu2020IsKeptAndAskedOnlyOnce)
{
    // The preference starts off, so saving colored text must raise the question.
    prefs.PU2020Format = false;
    Core::MQText red = bottom({Core::TagMarker(0) + QStringLiteral("red text")}, 1000, 2000);
    red.Tags = {QStringLiteral("font color=\"#FF0000\"")};
    doc.Add(red);
    // A single queued yes; any further question would get its default.
    prompter.answers = {true};
    ASSERT_TRUE(save("a.pac")) << warnings.join(u'\n').toStdString();
    // Exactly one entry means one question and no extra notice.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prefs.PU2020Format);
    // The answer is persisted as DWORD 1 under "PU2020 format", not only kept in memory.
    EXPECT_EQ(stored("PU2020 format"), Platform::Registry::Value::dword(1));
    EXPECT_TRUE(bytesOf(path("a.pac")).contains("\x80\x80\x80")); // the PU2020 variant
    // Saving again, as another format and then as PAC, must not ask again because the preference
    // is now on.
    ASSERT_TRUE(save("a.rac"));
    ASSERT_TRUE(save("a.pac"));
    EXPECT_EQ(prompter.asked.size(), 1);
}

TEST_F(WiredFormats, FailedOpensAndSavesAlwaysGiveAReason)
{
    QFile random(path("noise.pac"));
    ASSERT_TRUE(random.open(QIODevice::WriteOnly));
    // A fixed seed makes the noise the same on every run.
    QRandomGenerator generator(7);
    QByteArray noise(3000, '\0');
    for (char &c : noise)
        c = char(generator.bounded(256));
    random.write(noise);
    random.close();
    // USF XML under an .890 name, so the content does not match the format chosen by the
    // extension.
    QFile usf(path("renamed.890"));
    ASSERT_TRUE(usf.open(QIODevice::WriteOnly));
    usf.write("<?xml version=\"1.0\"?>\n<USFSubtitles version=\"1.0\">" + QByteArray(500, ' ') +
              "</USFSubtitles>\n");
    usf.close();
    // A directory carrying a format suffix must fail to open, not be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.usf")));
    QFile ebu(path("ebu.stl"));
    ASSERT_TRUE(ebu.open(QIODevice::WriteOnly));
    ebu.write("850STL25.01" + QByteArray(1013, ' ') + QByteArray(128, '\x8F'));
    ebu.close();
    QFile huge(path("huge.stl"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A sparse 100 MiB file takes little disk space but is large enough to be refused.
    ASSERT_TRUE(huge.resize(100 * 1024 * 1024)); // sparse
    huge.close();

    doc.Add(bottom({"kept"}, 1000, 2000));
    // Each name covers one kind of failure: missing file, unreadable content, wrong content for
    // the suffix, a directory, an oversized file, an unknown suffix or no suffix.
    for (const char *name : {"missing.pac", "missing.txt", "noise.pac", "renamed.890", "folder.usf",
                             "ebu.stl", "huge.stl", "unknown.xyz", "noextension"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(open(path(name)));
        EXPECT_FALSE(warnings.isEmpty());
    }
    // open() clears warnings, so this checks only the last attempt, "noextension".
    EXPECT_TRUE(warnings.join(u' ').contains(QStringLiteral("extension")));

    // An unknown suffix, a .txt name through Save, and a path whose folders do not exist must each
    // fail with a reason.
    for (const char *name : {"a.xyz", "a.txt", "no/such/folder/a.pac"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(save(name));
        EXPECT_FALSE(warnings.isEmpty());
    }
}

TEST_F(WiredFormats, UsfOfOtherProgramsKeepsTheTextAfterTheLastBr)
{
    QFile other(path("other.usf"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USFSubtitles version=\"1.0\">\n"
                "<subtitles>\n"
                "<subtitle start=\"00:00:01.000\" stop=\"00:00:02.000\">\n"
                "  <text alignment=\"BottomCenter\">Första raden<br/>andra raden</text>\n"
                "</subtitle>\n"
                "<subtitle start=\"00:00:03.000\" stop=\"00:00:04.000\">\n"
                "  <text alignment=\"BottomLeft\"><i>Ενιαία γραμμή</i></text>\n"
                "</subtitle>\n</subtitles>\n</USFSubtitles>\n");
    other.close();
    ASSERT_TRUE(open(path("other.usf"))) << warnings.join(u'\n').toStdString();
    ASSERT_EQ(doc.Count(), 2);
    // The two text lines split at <br/> fill the last two slots.
    EXPECT_EQ(doc.At(0).Lines[10], QStringLiteral("Första raden"));
    EXPECT_EQ(doc.At(0).Lines[11], QStringLiteral("andra raden"));
    // The italic span is stored with angle brackets around the text.
    EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("<Ενιαία γραμμή>"));
}

TEST_F(WiredFormats, SavesWriteThroughLinksAndNeverLeaveTemporaryFiles)
{
    doc.Add(bottom({"first"}, 1000, 2000));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    for (const char *name : {"a.pac", "a.rac", "a.890", "a.stl", "a.usf"}) {
        SCOPED_TRACE(name);
        const QString target = dir.filePath(QStringLiteral("real/") + QLatin1String(name));
        const QString link = dir.filePath(QStringLiteral("link-") + QLatin1String(name));
        // The link points at a target that does not yet exist, so the first save creates it.
        ASSERT_TRUE(QFile::link(target, link));
        warnings.clear();
        ASSERT_TRUE(formats.Save(link, doc, warnings)) << warnings.join(u'\n').toStdString();
        // The save wrote through to the target and left the link itself in place.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        const QByteArray saved = bytesOf(target);
        EXPECT_FALSE(saved.isEmpty());

        // A failure after the temporary file was written: old file, no leftovers, a reason.
        Core::FailNextAtomicWriteForTests(ENOSPC);
        warnings.clear();
        // Different text means a save that wrongly succeeded would change the target's bytes.
        doc.Put(0, bottom({"second"}, 1000, 2000));
        EXPECT_FALSE(formats.Save(link, doc, warnings));
        // The original text is restored so the next iteration starts from "first".
        doc.Put(0, bottom({"first"}, 1000, 2000));
        EXPECT_EQ(bytesOf(target), saved);
        EXPECT_FALSE(warnings.isEmpty());
        const QStringList hidden =
            QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Hidden | QDir::Files);
        // No temporary file is left next to the target.
        EXPECT_EQ(hidden.filter(QStringLiteral(".mqtmp.")), QStringList());
    }
}

// Upper- and mixed-case suffixes open and save through the same format as lower-case ones.
TEST_F(WiredFormats, UpperCaseSuffixesAreTheirFormats)
{
    // Two subtitles let the reopen check the second one's text and cue.
    const auto reset = [this] {
        doc.Clear();
        doc.Add(bottom({"first"}, 1000, 2000));
        doc.Add(bottom({"second"}, 3000, 4000));
    };
    reset();
    QStringList warningsOfText;
    // .txt goes through SaveText because Save refuses .txt names.
    ASSERT_TRUE(formats.SaveText(path("lower.txt"), doc, true, warningsOfText));
    for (const char *ext : {"pac", "rac", "890", "stl", "usf", "txt"}) {
        const QString lower = QLatin1String(ext);
        SCOPED_TRACE(ext);
        reset();
        if (lower != u"txt") {
            ASSERT_TRUE(save(qPrintable(QStringLiteral("lower.") + lower)))
                << warnings.join(u'\n').toStdString();
            // Saved under the upper-case name, the bytes are those of the lower-case one (the
            // USF title is the file name, so the two names differ only in case there).
            ASSERT_TRUE(save(qPrintable(QStringLiteral("LOWER.") + lower.toUpper())))
                << warnings.join(u'\n').toStdString();
            // Only the sizes are compared; the existing note explains why the bytes can differ.
            EXPECT_EQ(bytesOf(path(qPrintable(QStringLiteral("LOWER.") + lower.toUpper()))).size(),
                      bytesOf(path(qPrintable(QStringLiteral("lower.") + lower))).size());
        }
        for (const QString &name :
             {QStringLiteral("UPPER.") + lower.toUpper(),
              QStringLiteral("Mixed.") + lower.left(1).toUpper() + lower.mid(1)}) {
            SCOPED_TRACE(name.toStdString());
            // The lower-case file is copied under upper- and mixed-case names, so only the
            // suffix's case differs when it is opened.
            ASSERT_TRUE(QFile::copy(path(qPrintable(QStringLiteral("lower.") + lower)),
                                    dir.filePath(name)));
            doc.Clear();
            EXPECT_TRUE(open(dir.filePath(name))) << warnings.join(u'\n').toStdString();
            EXPECT_EQ(doc.Count(), 2);
            // The guard keeps At(1) from being called when the count check has already failed.
            if (doc.Count() == 2) {
                EXPECT_EQ(doc.At(1).Lines[11], QStringLiteral("second"));
                EXPECT_EQ(doc.At(1).InCue, 3000);
            }
        }
    }
}
