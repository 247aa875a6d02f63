// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/preferences/preferencesio.h>

#include <core/framerate.h>
#include <core/timecode.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Mq::App;
using namespace Mq::Core;
using namespace Mq::Platform::Registry;

namespace {

// The key every preference lives under; the helpers below read and write it in the local-machine
// root of the in-memory hive.
const QString Base = QStringLiteral("\\SOFTWARE\\Marrowquill");

// Each test gets its own temporary documents folder, a fresh in-memory hive and a store over it.
// The frame rate is process-wide, so SetUp and TearDown put it back to 25 to keep one test's rate
// from reaching the next.
class PreferencesStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(docs.isValid());
        FrameRate::Instance().Set(25.0, FrameRate::Source::Preferences);
    }
    void TearDown() override { FrameRate::Instance().Set(25.0, FrameRate::Source::Preferences); }

    // Reads straight from the hive, not through the store, so checks see what was really written.
    std::optional<Value> stored(const QString &name) const
    {
        return hive->value(Root::LocalMachine, Base, name);
    }
    // Seeds the base key with what loading will then find, as an earlier run would have left it.
    void put(const QString &name, const Value &value)
    {
        ASSERT_TRUE(hive->setValue(Root::LocalMachine, Base, name, value));
    }
    QString docsPath() const { return docs.path(); }

    QTemporaryDir docs;
    std::unique_ptr<Hive> hive = Hive::inMemory();
    // Declared after hive, so member initialisation order gives the store an existing hive to
    // refer to.
    TRegistryManager store{*hive, Base, false};
};

// Booleans are stored as dwords 0 or 1.
Value flag(bool on)
{
    return Value::dword(on ? 1 : 0);
}
// Negative numbers keep their two's-complement bit pattern, e.g. -9 is stored as 4294967287.
Value number(int32_t n)
{
    return Value::dword(static_cast<uint32_t>(n));
}
Value text(const QString &s)
{
    return Value::string(s);
}

} // namespace

// Loading into an empty store must write every preference with its default and its value type, and
// nothing more; expected is the full set. Saving the unchanged preferences must then leave every
// stored value equal, position by position.
TEST_F(PreferencesStoreTest, FirstRunWritesEveryDefaultWithItsType)
{
    Preferences prefs(docsPath());
    // No warnings: the default frame rate text "25" is accepted.
    EXPECT_TRUE(LoadPreferences(prefs, store).isEmpty());
    const QString d = docsPath();
    const QList<NamedValue> expected{
        {"Reading speed", number(100)},
        {"AutoSave every", number(10)},
        {"AutoSaveFileCount", number(100)},
        {"SplitLargeTextAtLine", number(2)},
        {"LastBackupNr", number(0)},
        {"LineWrapMethodBitWise", number(1)},
        {"Show safe area exceeded", flag(false)},
        {"LineBreakFineTune", number(100)},
        {"LineBreakFineTuneBestFit", number(100)},
        {"Max characters per line", number(37)},
        {"DashCharSelector", number(0)},
        {"Generate dash character", flag(true)},
        {"Dash character preceeded by space", flag(true)},
        {"StopAtNextText", flag(false)},
        {"CursorAtBottomLine", flag(true)},
        {"Reload old file at startup", flag(true)},
        {"Program prompts", flag(true)},
        {"AutomaticNumlockActivation", flag(true)},
        {"Video image on at startup", flag(true)},
        {"Count italic characters when calculating linebreaks", flag(true)},
        {"SwitchInAndOutcueKeys", flag(false)},
        {"InsertTimecodeOnNewSubtitle", flag(false)},
        {"AutoSaveDocumentDirectory", text(d + "/Marrowquill/Backup")},
        {"AutoSave", flag(true)},
        {"SubtitleDirectory", text(d + "/Marrowquill/Subtitles/")},
        {"UseLastSelectedFolder", flag(false)},
        {"Videocapture directory", text(d + "/Marrowquill/Videos/")},
        {"ImportVideoDirectory", text(d + "/Marrowquill/Videos/")},
        {"LocalizedLangName", text(Preferences(d).LanguageSetComboBox)},
        {"EditorName", text("")},
        {"EditorContactDetails", text("")},
        {"TranslatorName", text("")},
        {"TranslatorContactDetails", text("")},
        {"PublisherName", text("")},
        {"PU2020 format", flag(true)},
        {"Force hyphen", flag(false)},
        {"PushItalics", number(0)},
        {"STLEncoding", text("Ansi")},
        {"STLDelimiter", text("Carriagereturn and Linefeed (Default)")},
        {"STLElementDelimiter", text("None")},
        {"ScantitlingFont1", text("")},
        {"ScantitlingFont2", text("")},
        {"ScantitlingSkipText0", flag(false)},
        {"InstantOverlap", flag(true)},
        {"InconsistentCues", flag(true)},
        {"LineTooLong", flag(true)},
        {"CuesNotSet", flag(true)},
        {"LinesWithTooManyCharacters", flag(true)},
        {"DurationTooShort", flag(true)},
        {"DurationTooLong", flag(true)},
        {"ExposureTooShort", flag(false)},
        {"ExposureTooLong", flag(false)},
        {"IntervalTooShort", flag(true)},
        {"IntervalUpperLimitViolation", flag(true)},
        {"EmptyTexts", flag(true)},
        {"TextsMoreThan2Lines", flag(true)},
        {"TwinSpaces", flag(true)},
        {"UserDefinedMarker", flag(true)},
        {"UserDefMarkerStr", text("*")},
        {"CheckItalics", flag(true)},
        {"TimeCardAddress", text("$240")},
        {"EnableAlpermann", flag(true)},
        {"Frames pr second string", text("25")},
        {"Auto Recut string", text("00:00:00:00")},
        {"Minimum interval string", text("00:00:00:04")},
        {"Interval upper limit string", text("00:00:01:00")},
        {"Minimum duration string", text("00:00:01:00")},
        {"Maximum duration string", text("00:00:07:00")},
        {"Default first outcue string", text("00:00:00:08")},
        {"SpellcheckSuggestWordSplit", flag(false)},
        {"SpellcheckLiveSpellChecking", flag(true)},
        {"LiveSpellCheckingDisplayMode", flag(false)},
    };
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name.toStdString());
        const auto got = stored(name);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->type, value.type);
        EXPECT_EQ(got->text, value.text);
        EXPECT_EQ(got->number, value.number);
    }
    // Nothing else: the old names are not created.
    EXPECT_EQ(hive->values(Root::LocalMachine, Base).size(), expected.size());
    // With no old method stored, the bitwise default 1 decodes to As2020.
    EXPECT_EQ(prefs.LineBreakMethod, LineBreakRadio::As2020);
    // Loading creates the auto-save folder itself, not only its stored path.
    EXPECT_TRUE(QDir(d + "/Marrowquill/Backup").exists());

    // Saving what was loaded changes nothing.
    const auto before = hive->values(Root::LocalMachine, Base);
    SavePreferences(prefs, store);
    const auto after = hive->values(Root::LocalMachine, Base);
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i].value == before[i].value) << after[i].name.toStdString();
}

// Each case uses its own empty hive, so one migration cannot see another's result. nullopt means
// no old value and keeps the default 1. Old 1 becomes 0, which still decodes to As2020.
TEST_F(PreferencesStoreTest, OldLineWrapMethodBecomesTheBitwiseValue)
{
    struct Case
    {
        std::optional<int32_t> old;
        int32_t bits;
        LineBreakRadio radio;
    };
    const Case cases[] = {
        {std::nullopt, 1, LineBreakRadio::As2020},
        {0, 1, LineBreakRadio::As2020},
        {1, 0, LineBreakRadio::As2020},
        {2, 2, LineBreakRadio::AtMaxValue},
        {6, 6, LineBreakRadio::AtBestFit},
    };
    for (const auto &c : cases) {
        // -1 labels the no-old-value case in the trace output.
        SCOPED_TRACE(c.old.value_or(-1));
        auto h = Hive::inMemory();
        TRegistryManager s(*h, Base, false);
        if (c.old)
            ASSERT_TRUE(h->setValue(Root::LocalMachine, Base, "LineWrapMethod", number(*c.old)));
        Preferences prefs(docsPath());
        LoadPreferences(prefs, s);
        EXPECT_EQ(h->value(Root::LocalMachine, Base, "LineWrapMethodBitWise")->number,
                  uint32_t(c.bits));
        EXPECT_EQ(prefs.LineBreakMethod, c.radio);
    }
}

// Old millisecond values are read at 40 ms per frame while the rate is 30. So 200 ms becomes 5
// frames, 80 becomes 2, 1200 becomes 1 s 5 frames, and 61000 becomes 1 min 1 s. The result is
// stored as time-code text and is not rescaled to 30 fps.
TEST_F(PreferencesStoreTest, OldMillisecondTimesBecomeTimeCodesAtFortyMsPerFrame)
{
    FrameRate::Instance().Set(30.0,
                              FrameRate::Source::Preferences); // the old values were kept at 25 fps
                                                               // whatever the rate is now
    put("Frames pr second string", text("30"));
    put("Minimum interval", number(200));
    put("Auto Recut", number(80));
    put("Minimum duration", number(1200));
    put("Maximum duration", number(61000));
    put("Default first outcue", number(320));
    // When both names exist, the stored string wins over the converted 320 ms (8 frames).
    put("Default first outcue string", text("00:00:00:10")); // the new value wins
    Preferences prefs(docsPath());
    LoadPreferences(prefs, store);
    EXPECT_EQ(prefs.MinimumInterval, "00:00:00:05");
    EXPECT_EQ(prefs.AutoRecutFrames, "00:00:00:02");
    EXPECT_EQ(prefs.MinimumDuration, "00:00:01:05");
    EXPECT_EQ(prefs.MaximumDuration, "00:01:01:00");
    EXPECT_EQ(prefs.DefaultFirstOutCue, "00:00:00:10");
    EXPECT_EQ(stored("Minimum interval string")->text, "00:00:00:05");
    // A limit with no old value keeps its plain default.
    EXPECT_EQ(prefs.IntervalUpperLimit, "00:00:01:00");
}

// An old integer rate supplies the default of the string preference, which is then stored and set
// as the process frame rate.
TEST_F(PreferencesStoreTest, OldIntegerFrameRateSuppliesTheTextDefault)
{
    put("Frames pr second", number(30));
    Preferences prefs(docsPath());
    LoadPreferences(prefs, store);
    EXPECT_EQ(prefs.FPS, "30");
    EXPECT_EQ(stored("Frames pr second string")->text, "30");
    EXPECT_DOUBLE_EQ(GetFrameRate(), 30.0);
}

// 99 overwrites the store after each load, so the check passes only if saving wrote the loaded
// choice back. These five values are the ones that encode to themselves in DecodeAndEncodeAgree.
TEST_F(PreferencesStoreTest, LineBreakChoicesSurviveSaveAndLoad)
{
    for (int32_t bits : {1, 3, 2, 6, 4}) {
        SCOPED_TRACE(bits);
        put("LineWrapMethodBitWise", number(bits));
        Preferences prefs(docsPath());
        LoadPreferences(prefs, store);
        put("LineWrapMethodBitWise", number(99));
        SavePreferences(prefs, store);
        EXPECT_EQ(stored("LineWrapMethodBitWise")->number, uint32_t(bits));
    }
}

// Time limits are kept as time-code text; only the millisecond view follows the rate. 5 frames is
// 200 ms at 25 fps and 100 ms at 50 fps, while the text stays "00:00:00:05".
TEST_F(PreferencesStoreTest, TimeLimitsFollowTheFrameRateAsText)
{
    Preferences prefs(docsPath());
    prefs.MinimumInterval = "00:00:00:05";
    EXPECT_EQ(prefs.MinimumIntervalMs(), 200);
    FrameRate::Instance().Set(50.0, FrameRate::Source::Preferences);
    EXPECT_EQ(prefs.MinimumIntervalMs(), 100);
    EXPECT_EQ(prefs.MinimumInterval, "00:00:00:05");
}

// The callback runs only when the rate value changes. The first commit moves 25 to 29.97.
// Committing the same text again sends nothing, and neither does "29.970", which parses to the
// same rate; that spelling is still stored.
TEST_F(PreferencesStoreTest, ChangedFrameRateIsAnnouncedOncePerChange)
{
    Preferences prefs(docsPath());
    LoadPreferences(prefs, store);
    int sent = 0;
    const auto count = [&] { ++sent; };
    prefs.FPS = "29.97";
    EXPECT_TRUE(CommitPreferences(prefs, store, count).isEmpty());
    EXPECT_EQ(sent, 1);
    EXPECT_DOUBLE_EQ(GetFrameRate(), 29.97);
    EXPECT_EQ(stored("Frames pr second string")->text, "29.97");
    CommitPreferences(prefs, store, count);
    EXPECT_EQ(sent, 1);
    // Another spelling of the same rate is stored but is no change of rate.
    prefs.FPS = "29.970";
    CommitPreferences(prefs, store, count);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored("Frames pr second string")->text, "29.970");
}

TEST_F(PreferencesStoreTest, FrameRateThatIsNoPositiveNumberIsRefused)
{
    // Each text fails as a positive finite number: non-numeric, zero, negative, comma decimal, NaN
    // and infinity. Each round reseeds and loads 24, so the refused text falls back to 24.
    for (const char *bad : {"abc", "0", "-25", "25,5", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        put("Frames pr second string", text("24"));
        Preferences prefs(docsPath());
        LoadPreferences(prefs, store);
        int sent = 0;
        prefs.FPS = bad;
        prefs.MaxCharPrLine = 40;
        const QStringList warnings = CommitPreferences(prefs, store, [&] { ++sent; });
        ASSERT_EQ(warnings.size(), 1);
        // The warning quotes the refused text.
        EXPECT_TRUE(warnings[0].contains(bad)) << warnings[0].toStdString();
        EXPECT_EQ(sent, 0);
        EXPECT_DOUBLE_EQ(GetFrameRate(), 24.0);
        EXPECT_EQ(prefs.FPS, "24");
        // MaxCharPrLine was set to 40 above; finding it stored shows the save went on after the
        // refusal.
        EXPECT_EQ(stored("Max characters per line")->number, 40u); // the rest is still saved
    }
}

// A stored rate that is not a number gives one warning. The process rate stays at the 25 from
// SetUp and the FPS text shows 25, while later preferences still load their stored values.
TEST_F(PreferencesStoreTest, StoredBadFrameRateStillLoadsTheRest)
{
    put("Frames pr second string", text("twenty-five"));
    put("Minimum duration string", text("00:00:02:00"));
    put("CheckItalics", flag(false));
    put("PublisherName", text("Studio"));
    Preferences prefs(docsPath());
    const QStringList warnings = LoadPreferences(prefs, store);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_DOUBLE_EQ(GetFrameRate(), 25.0);
    EXPECT_EQ(prefs.FPS, "25");
    EXPECT_EQ(prefs.MinimumDuration, "00:00:02:00");
    EXPECT_FALSE(prefs.CheckItalics);
    EXPECT_EQ(prefs.tbPublisher, "Studio");
}

// An empty folder value or an old executable path is replaced by the default, which is written
// back. A real user folder is kept and created. The backup default has no trailing slash; the
// video default has one.
TEST_F(PreferencesStoreTest, EmptyOrProgramFoldersFallBackToTheDefaults)
{
    const QString backup = docsPath() + "/Marrowquill/Backup";
    const QString videos = docsPath() + "/Marrowquill/Videos/";
    struct Case
    {
        const char *name;
        QString value;
        QString expected;
    };
    const Case cases[] = {
        {"AutoSaveDocumentDirectory", "", backup},
        {"AutoSaveDocumentDirectory", "/opt/old/Marrowquill.exe", backup},
        {"AutoSaveDocumentDirectory", docsPath() + "/mine", docsPath() + "/mine"},
        {"Videocapture directory", "", videos},
        {"ImportVideoDirectory", "", videos},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name + (" = " + c.value.toStdString()));
        auto h = Hive::inMemory();
        TRegistryManager s(*h, Base, false);
        ASSERT_TRUE(h->setValue(Root::LocalMachine, Base, c.name, text(c.value)));
        Preferences prefs(docsPath());
        LoadPreferences(prefs, s);
        EXPECT_EQ(h->value(Root::LocalMachine, Base, c.name)->text, c.expected);
        // A later time limit holding its default shows that loading continued after the folder was
        // replaced.
        EXPECT_EQ(h->value(Root::LocalMachine, Base, "Minimum interval string")->text,
                  "00:00:00:04"); // loading went on
    }
    EXPECT_TRUE(QDir(backup).exists());
    EXPECT_TRUE(QDir(docsPath() + "/mine").exists());
}

// Out-of-range stored numbers are clamped to the dialog's limits on load. 0 lines rises to 1, fine
// tune 10 rises to 50, best fit 500 falls to 110, and push italics -9 rises to -3.
TEST_F(PreferencesStoreTest, NumbersOutsideTheDialogRangesAreBroughtIn)
{
    put("SplitLargeTextAtLine", number(0));
    put("LineBreakFineTune", number(10));
    put("LineBreakFineTuneBestFit", number(500));
    put("PushItalics", number(-9));
    Preferences prefs(docsPath());
    LoadPreferences(prefs, store);
    EXPECT_EQ(prefs.SplitLargeTextAtLine, 1);
    EXPECT_EQ(prefs.LineBreakFineTuneEdit, 50);
    EXPECT_EQ(prefs.LineBreakFineTuneBestFitEdit, 110);
    EXPECT_EQ(prefs.PushItalicsSpinEdit, -3);
}

// The selector is an index into the dash characters: 0 gives a hyphen and 1 gives U+2013, the en
// dash. An index that selects nothing falls back to the hyphen.
TEST(Preferences, DashCharacterFollowsTheSelector)
{
    Preferences prefs(QStringLiteral("/tmp"));
    EXPECT_EQ(prefs.GetDashCharacter(), QChar('-'));
    prefs.DashCharSelector = 1;
    EXPECT_EQ(prefs.GetDashCharacter(), QChar(0x2013));
    prefs.DashCharSelector = -1; // a stored index that selects no item
    EXPECT_EQ(prefs.GetDashCharacter(), QChar('-'));
}
