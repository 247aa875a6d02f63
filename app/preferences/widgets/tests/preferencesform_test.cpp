// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/preferences/widgets/preferencesform.h>

#include <core/framerate.h>
#include <core/messagecenter.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>
#include <editing/spell/spellengine.h>
#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Mq;
using namespace Mq::App;
using namespace Mq::App::Widgets;
using Platform::Registry::Hive;
using Platform::Registry::Root;
using Platform::Registry::Value;

namespace {

// Both the store and the stored()/put() helpers use this key, so tests read and write the same
// values the form does.
const QString Base = QStringLiteral("\\SOFTWARE\\Marrowquill");

// A single QApplication is made on first use and kept for the whole process. argc and argv are
// static because QApplication keeps referring to them for its lifetime.
QApplication &app()
{
    static int argc = 1;
    static char name[] = "preferencesform_test";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// Records the id of every message delivered, so a test can count how many frame-rate messages were
// sent.
struct Counter final : Core::IMessageSubscriber
{
    void onMessage(int id, Core::TSimpleMsgObj &) override { ids.push_back(id); }
    std::vector<int> ids;
};

// A word list in memory, enough for the two spell pages.
class FakeEngine final : public Editing::Spell::SpellEngine
{
public:
    // An in-memory engine. setMainDictionary and addWord always succeed, and addWord appends
    // duplicates too. removeWord drops every copy and reports false only when there was none.
    bool isAcceptable(const QString &w) override { return words.contains(w); }
    QStringList suggest(const QString &) override { return {}; }
    Editing::Spell::SpellOptions options() const override { return opts; }
    void setOptions(const Editing::Spell::SpellOptions &o) override { opts = o; }
    QStringList mainDictionaries() const override { return {"da_DK", "en_US"}; }
    QString mainDictionary() const override { return dictionary; }
    bool setMainDictionary(const QString &n) override { return dictionary = n, true; }
    bool hasCustomDictionary() const override { return true; }
    QStringList customWords() const override { return words; }
    bool addWord(const QString &w) override { return words.append(w), true; }
    bool removeWord(const QString &w) override { return words.removeAll(w) > 0; }

    QStringList words;
    // Starts as "en_US", the text the dictionary combo is expected to show first.
    QString dictionary = "en_US";
    Editing::Spell::SpellOptions opts;
};

class PreferencesFormTest : public ::testing::Test
{
protected:
    // The process-wide frame rate is set back to 25 before each test. The message object and
    // prompts are wired before LoadSettings, which reads from the empty in-memory hive.
    void SetUp() override
    {
        Core::FrameRate::Instance().Set(25.0, Core::FrameRate::Source::Preferences);
        form.SetFrameRateMessage(&frameRateMsg);
        form.SetPrompts(&prompts);
        frameRateMsg.Subscribe(&counter);
        form.LoadSettings(store);
    }
    void TearDown() override
    {
        // FrameRate::Instance() outlives each test, so a rate changed by one test would leak into
        // the next without this reset.
        Core::FrameRate::Instance().Set(25.0, Core::FrameRate::Source::Preferences);
    }

    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void. A missing child is reported and null is returned.
    template <class T> T *child(const char *name)
    {
        T *w = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Empty when the form never wrote that name. Tests dereference the result directly, so they
    // fail on a value that was not written.
    std::optional<Value> stored(const QString &name) const
    {
        return hive->value(Root::LocalMachine, Base, name);
    }
    void put(const QString &name, const Value &v)
    {
        // A failing ASSERT here returns from this helper only, not from the calling test.
        ASSERT_TRUE(hive->setValue(Root::LocalMachine, Base, name, v));
    }
    // Show and close the window as the user would; closing deactivates it.
    void showAndClose(bool ok = true)
    {
        form.show();
        ok ? form.accept() : form.reject();
    }

    QApplication &application = app(); // before any widget
    QTemporaryDir docs;
    std::unique_ptr<Hive> hive = Hive::inMemory();
    // Members are built in declaration order: the hive before the store that keeps a reference to
    // it, and prefs before the form that is built from it.
    Core::TRegistryManager store{*hive, Base, false};
    Preferences prefs{docs.path()};
    Platform::Prompts::TestPrompts prompts;
    Core::TSimpleMsgObj frameRateMsg{10003};
    Counter counter;
    TPreferencesForm form{prefs};
};

} // namespace

// Thirteen entries, with sub-pages indented by two spaces. Row 10 is "Time code", row 6 is "Spruce
// DVD Subtitle files", and the form opens on "Miscellaneous settings".
TEST_F(PreferencesFormTest, PagesAreChosenFromTheList)
{
    auto *list = child<QListWidget>("lbPageSelector");
    ASSERT_EQ(list->count(), 13);
    EXPECT_EQ(list->item(5)->text(), "  Pac and Rac files");
    EXPECT_EQ(form.CurrentPageTitle(), "Miscellaneous settings");
    list->setCurrentRow(10);
    EXPECT_EQ(form.CurrentPageTitle(), "Time code");
    EXPECT_EQ(child<QLabel>("TopPanel")->text(), "Time code");
    list->setCurrentRow(6);
    EXPECT_EQ(child<QLabel>("TopPanel")->text(), "Spruce DVD Subtitle files");
}

// The start page applies on the next show only. After the user picks row 2, later shows stay
// there, and an unknown start-page name changes nothing.
TEST_F(PreferencesFormTest, StartPageIsHonouredOnce)
{
    form.SetStartPage("Time code");
    form.show();
    EXPECT_EQ(form.CurrentPageTitle(), "Time code");
    child<QListWidget>("lbPageSelector")->setCurrentRow(2);
    form.reject();
    form.show();
    EXPECT_EQ(form.CurrentPageTitle(), "Toggle settings");
    form.reject();
    form.SetStartPage("No such page");
    form.show();
    EXPECT_EQ(form.CurrentPageTitle(), "Toggle settings");
    form.reject();
}

// The bits are LineWrapMethodBitWise values. 1 selects the 2020 radio, 2 the max-value radio and 4
// best fit, and bit 2 in any mix checks the max-value box. For example, 6 (4|2) picks best fit
// with the box checked.
TEST_F(PreferencesFormTest, LineBreakControlsFollowTheMethod)
{
    struct Case
    {
        int32_t bits;
        bool safeArea;
        const char *radio;
        bool fineTune, bestFit, maxChar, boxEnabled, boxChecked;
    };
    const Case cases[] = {
        {1, false, "rbBreakLineAs2020", true, false, false, true, false},
        {3, false, "rbBreakLineAs2020", true, false, true, true, true},
        {2, false, "rbBreakLineAtMaxValue", false, false, true, false, true},
        {2, true, "rbBreakLineAtMaxValue", true, false, true, false, true},
        {4, false, "rbBreakLineAtBestFit", false, true, false, true, false},
        {6, true, "rbBreakLineAtBestFit", true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " " << c.safeArea);
        put("LineWrapMethodBitWise", Value::dword(c.bits));
        put("Show safe area exceeded", Value::dword(c.safeArea));
        // Each case shows the form so it loads from the hive, then closes it so it writes back.
        // The check on the stored value shows the bits come back unchanged.
        showAndClose();
        EXPECT_TRUE(child<QRadioButton>(c.radio)->isChecked());
        EXPECT_EQ(child<QSpinBox>("LineBreakFineTuneEdit")->isEnabled(), c.fineTune);
        EXPECT_EQ(child<QSpinBox>("LineBreakFineTuneBestFitEdit")->isEnabled(), c.bestFit);
        EXPECT_EQ(child<QSpinBox>("MaxCharPrLine")->isEnabled(), c.maxChar);
        EXPECT_EQ(child<QCheckBox>("BreakLineAtMaxValueButton")->isEnabled(), c.boxEnabled);
        EXPECT_EQ(child<QCheckBox>("BreakLineAtMaxValueButton")->isChecked(), c.boxChecked);
        EXPECT_EQ(stored("LineWrapMethodBitWise")->number, uint32_t(c.bits));
    }
    // Clicking the max-value radio locks the box on; best fit frees it again.
    form.show();
    child<QRadioButton>("rbBreakLineAtMaxValue")->click();
    EXPECT_FALSE(child<QCheckBox>("BreakLineAtMaxValueButton")->isEnabled());
    child<QRadioButton>("rbBreakLineAtBestFit")->click();
    EXPECT_TRUE(child<QCheckBox>("BreakLineAtMaxValueButton")->isEnabled());
    EXPECT_TRUE(child<QSpinBox>("LineBreakFineTuneBestFitEdit")->isEnabled());
    child<QCheckBox>("cbSafeArea")->click();
    EXPECT_EQ(child<QSpinBox>("LineBreakFineTuneEdit")->isEnabled(),
              child<QCheckBox>("cbSafeArea")->isChecked());
    form.reject();
}

// Cancelling still saves. The italics box and frame rate are written, the rate becomes 29.97, and
// exactly one 10003 message goes out. A second close with nothing changed sends none.
TEST_F(PreferencesFormTest, ClosingSavesEvenWithCancelAndSendsOneFrameRateMessage)
{
    form.show();
    child<QCheckBox>("CheckItalics")->setChecked(false);
    child<QComboBox>("FPS")->setCurrentText("29.97");
    form.reject();
    EXPECT_EQ(stored("CheckItalics")->number, 0u);
    EXPECT_EQ(stored("Frames pr second string")->text, "29.97");
    EXPECT_DOUBLE_EQ(Core::GetFrameRate(), 29.97);
    EXPECT_EQ(counter.ids, std::vector<int>{10003});
    EXPECT_FALSE(prefs.CheckItalics); // other code reads the model
    showAndClose();
    EXPECT_EQ(counter.ids.size(), 1u);
}

// Frame rate 0 is refused. No message is sent, the rate stays 25, one warning is asked, and both
// the combo and the stored text go back to "25".
TEST_F(PreferencesFormTest, RefusedFrameRateWarnsAndKeepsTheRate)
{
    form.show();
    child<QComboBox>("FPS")->setCurrentText("0");
    form.accept();
    // Lets any work queued during accept run before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(counter.ids.empty());
    EXPECT_DOUBLE_EQ(Core::GetFrameRate(), 25.0);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].kind, Platform::Prompts::Kind::Warning);
    EXPECT_EQ(child<QComboBox>("FPS")->currentText(), "25");
    EXPECT_EQ(stored("Frames pr second string")->text, "25");
}

// "UTF-8" selects item 2 and an unlisted delimiter leaves no item selected (-1). Dash selector 1
// yields QChar(0x2013).
TEST_F(PreferencesFormTest, StoredTextsSelectTheirItemOrNone)
{
    put("STLEncoding", Value::string("UTF-8"));
    put("STLDelimiter", Value::string("Morse"));
    put("TimeCardAddress", Value::string("$300"));
    put("DashCharSelector", Value::dword(1));
    form.show();
    EXPECT_EQ(child<QComboBox>("STLEncodingCombo")->currentIndex(), 2);
    EXPECT_EQ(child<QComboBox>("STLDelimiterCombo")->currentIndex(), -1);
    EXPECT_EQ(child<QListWidget>("TimeCardAddressLB")->currentItem()->text(), "$300");
    EXPECT_EQ(form.GetDashCharacter(), QChar(0x2013));
    form.reject();
}

// These controls are off straight after loading, before any show or user action.
TEST_F(PreferencesFormTest, DisabledControlsStayDisabled)
{
    for (const char *name :
         {"LiveSpellChecking", "LiveSpellCheckingDisplayMode", "InsertTimecodeOnNewSubtitle"})
        EXPECT_FALSE(child<QCheckBox>(name)->isEnabled()) << name;
    for (const char *name : {"SubtitleDirectory", "ImportVideoDirectory"})
        EXPECT_FALSE(child<QLineEdit>(name)->isEnabled()) << name;
    for (const char *name : {"SelectSubtitleFilesDir", "SelectVideoImportFilesDir"})
        EXPECT_FALSE(child<QPushButton>(name)->isEnabled()) << name;
}

// The engine is set before the first show. suggestWordSplit is set true on the engine, but the
// form replaces it from the preference when the page first appears.
TEST_F(PreferencesFormTest, SpellPagesWorkOnTheEngine)
{
    FakeEngine engine;
    form.SetSpellEngine(&engine);
    form.SetStartPage("Spell check");
    engine.opts.suggestWordSplit = true;
    form.show();
    auto *dictionary = child<QComboBox>("MainDictionaryCombo");
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->currentText(), "en_US");
    EXPECT_FALSE(engine.opts.suggestWordSplit); // follows the preference on first display
    child<QCheckBox>("SplitSuggestCheckBox")->click();
    EXPECT_TRUE(engine.opts.suggestWordSplit);
    child<QCheckBox>("IgnoreAbbreviationsBox")->click();
    EXPECT_TRUE(engine.opts.ignoreAbbreviations);

    // Row 12 holds the custom word editor. Adding goes to the engine and the rebuilt list, and
    // removing the same word empties the engine again.
    child<QListWidget>("lbPageSelector")->setCurrentRow(12);
    child<QLineEdit>("CustomWordEdit")->setText("Marrowquill");
    child<QPushButton>("CustomWordAdd")->click();
    EXPECT_EQ(engine.words, QStringList{"Marrowquill"});
    EXPECT_EQ(child<QListWidget>("CustomWordList")->count(), 1);
    // Typed again because a successful add clears the edit.
    child<QLineEdit>("CustomWordEdit")->setText("Marrowquill");
    child<QPushButton>("CustomWordRemove")->click();
    EXPECT_TRUE(engine.words.isEmpty());
    form.reject();
}

// setCurrentIndex does not emit activated, so the test emits it by hand, as a user's choice would.
// After that the scantitling font is cleared, and closing stores both the language and the empty
// font.
TEST_F(PreferencesFormTest, ChoosingALanguageEmptiesTheScantitlingFonts)
{
    put("ScantitlingFont1", Value::string("Arial"));
    form.show();
    EXPECT_EQ(form.GetSelectedLocale().lcid, UserDefaultLanguage().lcid);
    EXPECT_EQ(child<QComboBox>("cbScantitlingFont1")->currentText(), "Arial");
    auto *language = child<QComboBox>("LanguageSetComboBox");
    const int danish = language->findText("Danish (Denmark)");
    ASSERT_GE(danish, 0);
    language->setCurrentIndex(danish);
    emit language->activated(danish);
    EXPECT_EQ(form.GetSelectedLocale().abbreviation, "DAN");
    EXPECT_EQ(form.GetLocaleByAbbreviation("NOR").abbreviation, "NOR");
    EXPECT_TRUE(child<QComboBox>("cbScantitlingFont1")->currentText().isEmpty());
    form.reject();
    EXPECT_EQ(stored("LocalizedLangName")->text, "Danish (Denmark)");
    EXPECT_EQ(stored("ScantitlingFont1")->text, "");
}

// At 25 fps a frame is 40 ms, so 1240 ms is 1 s plus 240 ms, which is 6 frames. That gives the
// stored "00:00:01:06", and the model reports 1240 back.
TEST_F(PreferencesFormTest, TimeLimitsAreEditedAsTimeCodeText)
{
    put("Minimum interval string", Value::string("00:00:00:05"));
    form.show();
    auto *edit = child<Core::Widgets::TTCEdit>("MinimumInterval");
    EXPECT_EQ(edit->text(), "00:00:00:05");
    edit->SetMilisecs(1240);
    form.accept();
    EXPECT_EQ(stored("Minimum interval string")->text, "00:00:01:06");
    EXPECT_EQ(prefs.MinimumIntervalMs(), 1240);
}
