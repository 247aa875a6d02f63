// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferencespages.h"

#include "controlbindings.h"

#include <core/widgets/tcedit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Mq::App::Widgets {

namespace {

using P = Preferences;

// Builds one page from top to bottom.
class PageBuilder
{
public:
    // The page starts without a parent, so whoever receives it from finish() or page() must give
    // it one, for example by adding it to the stacked widget. The layout is installed on the page
    // by its constructor, so every control added later ends up owned by the page.
    explicit PageBuilder(ControlBindings &bindings)
        : m_bindings(bindings), m_page(new QWidget), m_layout(new QVBoxLayout(m_page))
    {}

    // Called last by each page function. The trailing stretch takes up the spare height, so the
    // controls stay packed at the top instead of spreading over a tall page.
    QWidget *finish()
    {
        // Only customDictionaryPage skips this call. Without the stretch its host widget gets all
        // the remaining height.
        m_layout->addStretch(1);
        return m_page;
    }
    QWidget *page() const { return m_page; }
    void add(QWidget *w) { m_layout->addWidget(w); }
    void add(QLayout *l) { m_layout->addLayout(l); }

    // Unlike spin, edit, timeCode and combo, this places the box on the page at once and returns
    // it. Callers can then chain setEnabled(false) or keep the pointer in PageControls.
    QCheckBox *check(const char *name, const QString &caption, bool P::*field)
    {
        auto *box = new QCheckBox(caption, m_page);
        box->setObjectName(QLatin1String(name));
        m_bindings.bind(box, field);
        add(box);
        return box;
    }
    // A caption, the control and an optional unit on one row; returns the row.
    QWidget *row(const QString &caption, QWidget *control, const QString &unit = {})
    {
        // Each row has its own horizontal layout with zero margins, so rows line up with the
        // page's other widgets.
        auto *row = new QWidget(m_page);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(caption, row);
        // Rows do not share a grid. This fixed minimum width is what lines up the controls of
        // successive rows in one column, as long as no caption needs more than 190 pixels.
        label->setMinimumWidth(190);
        // The buddy makes a mnemonic in the caption move focus to the control, and it ties the
        // label to the control for accessibility.
        label->setBuddy(control);
        layout->addWidget(label);
        // Controls arrive parented to the page or to nothing. Reparenting them into the row keeps
        // ownership with the widget that lays them out.
        control->setParent(row);
        // A control that has a maximum width is treated as narrow. Spin boxes and time-code edits
        // cap themselves at 90, so 90 < QWIDGETSIZE_MAX and they keep their size, with a stretch
        // after them that holds them at the left. Line edits, combos and the time-card list set no
        // width cap, so they get stretch 1 and fill the row. A maximum height, as on the list,
        // does not change this test.
        const bool narrow = control->maximumWidth() < QWIDGETSIZE_MAX;
        layout->addWidget(control, narrow ? 0 : 1);
        if (!unit.isEmpty())
            layout->addWidget(new QLabel(unit, row));
        if (narrow)
            layout->addStretch(1);
        add(row);
        return row;
    }
    // Returns the box unplaced; the caller puts it on the page through row(). QSpinBox clamps any
    // value outside lo..hi, so a stored value below lo shows as lo.
    QSpinBox *spin(const char *name, int lo, int hi, int32_t P::*field)
    {
        auto *spin = new QSpinBox(m_page);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(lo, hi);
        // This cap is what makes row() treat the spin box as narrow.
        spin->setMaximumWidth(90);
        m_bindings.bind(spin, field);
        return spin;
    }
    QLineEdit *edit(const char *name, QString P::*field)
    {
        auto *edit = new QLineEdit(m_page);
        edit->setObjectName(QLatin1String(name));
        m_bindings.bind(edit, field);
        return edit;
    }
    // The value stays time-code text, so the limits keep their frames when the rate changes.
    Core::Widgets::TTCEdit *timeCode(const char *name, QString P::*field)
    {
        auto *e = new Core::Widgets::TTCEdit(m_page);
        e->setObjectName(QLatin1String(name));
        // As with spin(), the 90-pixel cap keeps the edit narrow in row().
        e->setMaximumWidth(90);
        m_bindings.bind(e, field);
        return e;
    }
    // N is deduced from the array, so every entry of the item table becomes an item, in table
    // order, before the control is bound.
    template <size_t N>
    QComboBox *combo(const char *name, const char *const (&items)[N], QString P::*field)
    {
        auto *combo = new QComboBox(m_page);
        combo->setObjectName(QLatin1String(name));
        for (const char *item : items)
            combo->addItem(QLatin1String(item));
        m_bindings.bind(combo, field);
        return combo;
    }
    // A folder edit with its browse button.
    QLineEdit *folder(const QString &caption, const char *name, QString P::*field,
                      const char *buttonName, QPushButton *&button)
    {
        // Unlike row(), the caption goes on its own line above the edit and its browse button. The
        // button is handed back through the reference, so the caller can keep it in PageControls
        // or disable it.
        auto *line = new QWidget(m_page);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        QLineEdit *e = edit(name, field);
        e->setParent(line);
        button = new QPushButton(QStringLiteral("..."), line);
        button->setObjectName(QLatin1String(buttonName));
        button->setMaximumWidth(32);
        layout->addWidget(e, 1);
        layout->addWidget(button);
        add(new QLabel(caption, m_page));
        add(line);
        return e;
    }

private:
    ControlBindings &m_bindings;
    QWidget *m_page;
    QVBoxLayout *m_layout;
};

QWidget *miscPage(ControlBindings &b, PageControls &c)
{
    PageBuilder p(b);
    p.row(QStringLiteral("Reading speed:"), p.spin("ReadingSpeed", 1, 1000, &P::ReadingSpeed),
          QStringLiteral("%"));
    p.row(QStringLiteral("Split large texts at line:"),
          p.spin("SplitLargeTextAtLine", 1, 11, &P::SplitLargeTextAtLine));
    auto *dash = new QComboBox;
    dash->setObjectName(QStringLiteral("DashCharSelector"));
    // The dash is bound by index rather than by text. The item order is therefore part of the
    // stored value: index 0 is Hyphen and index 1 is En-dash.
    dash->addItems({QStringLiteral("Hyphen"), QStringLiteral("En-dash")});
    b.bindIndex(dash, &P::DashCharSelector);
    p.row(QStringLiteral("Dash character:"), dash);
    p.check("DashCharacterAtSplit", QStringLiteral("Generate dash character."),
            &P::DashCharacterAtSplit);
    p.check("DashWithSpace", QStringLiteral("Dash character with space."), &P::DashWithSpace);
    // No items are added here. The combo is kept in PageControls so that the dialog can act on it
    // beyond the plain binding.
    c.language = new QComboBox;
    c.language->setObjectName(QStringLiteral("LanguageSetComboBox"));
    b.bind(c.language, &P::LanguageSetComboBox);
    p.row(QStringLiteral("Language:"), c.language);
    return p.finish();
}

// The three radio buttons are not bound to the model; only PageControls keeps them. Sharing the
// group box as parent makes them mutually exclusive through Qt's auto-exclusive sibling rule.
QWidget *lineBreakPage(ControlBindings &b, PageControls &c)
{
    PageBuilder p(b);
    auto *group = new QGroupBox(QStringLiteral("Line break method"), p.page());
    auto *g = new QVBoxLayout(group);
    // Each button is parented to the group and stacked in its layout in call order.
    const auto radio = [&](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, group);
        r->setObjectName(QLatin1String(name));
        g->addWidget(r);
        return r;
    };
    c.as2020 = radio("rbBreakLineAs2020", QStringLiteral("Break line as done on PU2000"));
    c.atMaxValue = radio("rbBreakLineAtMaxValue",
                         QStringLiteral("Break line at max character count (teletext)"));
    c.atBestFit = radio("rbBreakLineAtBestFit", QStringLiteral("Break line at average best fit"));
    p.add(group);
    c.maxValueBox = p.check("BreakLineAtMaxValueButton",
                            QStringLiteral("Break line at max character count (teletext)"),
                            &P::BreakLineAtMaxValueButton);
    // Whole rows, not just the spin boxes, are kept in PageControls, so that caption, value and
    // unit can be enabled or hidden together.
    c.maxCharRow = p.row(QStringLiteral("Max characters per line:"),
                         p.spin("MaxCharPrLine", 1, 255, &P::MaxCharPrLine));
    // The general fine tune allows 50 to 150 percent, while the best-fit fine tune below stops at
    // 110.
    c.fineTuneRow = p.row(QStringLiteral("Line break fine tune:"),
                          p.spin("LineBreakFineTuneEdit", 50, 150, &P::LineBreakFineTuneEdit),
                          QStringLiteral("%"));
    c.bestFitRow =
        p.row(QStringLiteral("Best fit fine tune:"),
              p.spin("LineBreakFineTuneBestFitEdit", 50, 110, &P::LineBreakFineTuneBestFitEdit),
              QStringLiteral("%"));
    // The safe-area box is kept besides being bound, so the dialog can act on it together with the
    // line-break controls.
    c.safeArea = p.check("cbSafeArea", QStringLiteral("Show safe area exceeded"), &P::cbSafeArea);
    p.check("CountItalicCharsInLinebreak",
            QStringLiteral("Count italic characters when calculating linebreaks."),
            &P::CountItalicCharsInLinebreak);
    return p.finish();
}

QWidget *togglePage(ControlBindings &b)
{
    PageBuilder p(b);
    p.check("StopAtNextText", QStringLiteral("Stop at next text."), &P::StopAtNextText);
    p.check("CursorAtBottomLine", QStringLiteral("Cursor at bottom line."), &P::CursorAtBottomLine);
    p.check("ReloadOldFile", QStringLiteral("Reload old file at startup."), &P::ReloadOldFile);
    p.check("ProgramPrompts", QStringLiteral("Display program prompts."), &P::ProgramPrompts);
    p.check("AutomaticNumlockActivation", QStringLiteral("Automatic Numlock activation."),
            &P::AutomaticNumlockActivation);
    p.check("VideoONOFF", QStringLiteral("Video image on at startup."), &P::VideoONOFF);
    p.check("cbSwitchInAndOutcueKeys", QStringLiteral("Switch in- and outcue keys."),
            &P::cbSwitchInAndOutcueKeys);
    // The box is still bound, so it shows the stored value, but disabling it keeps the user from
    // changing that value here.
    p.check("InsertTimecodeOnNewSubtitle", QStringLiteral("Insert time code on new subtitle."),
            &P::InsertTimecodeOnNewSubtitle)
        ->setEnabled(false);
    return p.finish();
}

// Only the autosave and video capture folders keep their edit and button in PageControls for
// browsing. The subtitle and video import folders are shown bound but disabled.
QWidget *directoriesPage(ControlBindings &b, PageControls &c)
{
    PageBuilder p(b);
    p.check("AutoSaveCBox", QStringLiteral("Autosave"), &P::AutoSaveCBox);
    // An interval of 0 and a backup count of 0 are both within range.
    p.row(QStringLiteral("Autosave every:"),
          p.spin("AutoSaveInterval", 0, 10000, &P::AutoSaveInterval), QStringLiteral("minutes"));
    p.row(QStringLiteral("Number of backup files:"),
          p.spin("AutoSaveFileCount", 0, 10000, &P::AutoSaveFileCount));
    c.autoSaveDirectory = p.folder(QStringLiteral("Autosave folder:"), "AutoSaveDirectory",
                                   &P::AutoSaveDirectory, "SelectAutoSaveDir", c.selectAutoSaveDir);
    // folder() sets this pointer through its reference parameter before the call to setEnabled
    // below dereferences it.
    QPushButton *subtitles = nullptr;
    p.folder(QStringLiteral("Subtitle folder:"), "SubtitleDirectory", &P::SubtitleDirectory,
             "SelectSubtitleFilesDir", subtitles)
        ->setEnabled(false);
    // Disabling only the edit would leave the browse button clickable, so the button is disabled
    // as well.
    subtitles->setEnabled(false);
    p.check("UseLastSelectedFolder", QStringLiteral("Use last selected folder"),
            &P::UseLastSelectedFolder);
    c.videoCacheDirectory =
        p.folder(QStringLiteral("Video capture folder:"), "VideoCacheDirectory",
                 &P::VideoCacheDirectory, "SelectVideoCacheFilesDir", c.selectVideoCacheFilesDir);
    QPushButton *import = nullptr;
    p.folder(QStringLiteral("Video import folder:"), "ImportVideoDirectory",
             &P::ImportVideoDirectory, "SelectVideoImportFilesDir", import)
        ->setEnabled(false);
    import->setEnabled(false);
    return p.finish();
}

// All five fields are free text in wide rows; an empty string is a valid value for each.
QWidget *filePage(ControlBindings &b)
{
    PageBuilder p(b);
    p.add(new QLabel(QStringLiteral("Defaults for new files:"), p.page()));
    p.row(QStringLiteral("Editor:"), p.edit("tbEditor", &P::tbEditor));
    p.row(QStringLiteral("Editor contact details:"),
          p.edit("tbEditorContactDetails", &P::tbEditorContactDetails));
    p.row(QStringLiteral("Translator:"), p.edit("tbTranslator", &P::tbTranslator));
    p.row(QStringLiteral("Translator contact details:"),
          p.edit("tbTranslatorContactDetails", &P::tbTranslatorContactDetails));
    p.row(QStringLiteral("Publisher:"), p.edit("tbPublisher", &P::tbPublisher));
    return p.finish();
}

QWidget *pacPage(ControlBindings &b)
{
    PageBuilder p(b);
    p.check("PU2020Format", QStringLiteral("PU2020 format"), &P::PU2020Format);
    p.check("ForceHyphenCBox", QStringLiteral("Force hyphen"), &P::ForceHyphenCBox);
    // Push italics ranges from -3 to 3, so negative values are allowed.
    p.row(QStringLiteral("Push italics:"),
          p.spin("PushItalicsSpinEdit", -3, 3, &P::PushItalicsSpinEdit));
    return p.finish();
}

QWidget *stlPage(ControlBindings &b)
{
    PageBuilder p(b);
    // The item lists come from the shared tables, so the combos show exactly the entries those
    // tables hold, in their order.
    p.row(QStringLiteral("Encoding:"),
          p.combo("STLEncodingCombo", STLEncodingItems, &P::STLEncodingCombo));
    p.row(QStringLiteral("Line delimiter:"),
          p.combo("STLDelimiterCombo", STLDelimiterItems, &P::STLDelimiterCombo));
    p.row(QStringLiteral("Element delimiter:"),
          p.combo("STLElementDelimiterCombo", STLElementDelimiterItems,
                  &P::STLElementDelimiterCombo));
    return p.finish();
}

// Both font combos are editable, so a family not installed on this machine can still be typed and
// kept as text.
QWidget *scantitlingPage(ControlBindings &b, PageControls &c)
{
    PageBuilder p(b);
    // The installed families are read once, when the page is built, and shared by both combos.
    // Fonts installed later do not appear until the window is built again.
    const QStringList families = QFontDatabase::families();
    const auto font = [&](const char *name, QString P::*field) {
        auto *combo = new QComboBox;
        combo->setObjectName(QLatin1String(name));
        combo->setEditable(true);
        combo->addItems(families);
        b.bind(combo, field);
        return combo;
    };
    c.font1 = font("cbScantitlingFont1", &P::cbScantitlingFont1);
    c.font2 = font("cbScantitlingFont2", &P::cbScantitlingFont2);
    p.row(QStringLiteral("Font 1:"), c.font1);
    p.row(QStringLiteral("Font 2:"), c.font2);
    p.check("cbScantitlingSkipText0", QStringLiteral("Skip text 0"), &P::cbScantitlingSkipText0);
    return p.finish();
}

QWidget *globalCheckPage(ControlBindings &b)
{
    PageBuilder p(b);
    // Each table entry gives the object name, the caption and the bound field, so one loop builds
    // all sixteen check boxes.
    struct Check
    {
        const char *name;
        const char *caption;
        bool P::*field;
    };
    const Check checks[] = {
        {"InstantOverlap", "Overlapping cues", &P::InstantOverlap},
        {"InconsistentCues", "Inconsistent cues", &P::InconsistentCues},
        {"LineTooLong", "Line too long", &P::LineTooLong},
        {"CuesNotSet", "Cues not set", &P::CuesNotSet},
        {"LinesWithTooManyCharacters", "Lines with too many characters",
         &P::LinesWithTooManyCharacters},
        {"DurationTooShort", "Duration too short", &P::DurationTooShort},
        {"DurationTooLong", "Duration too long", &P::DurationTooLong},
        {"ExposureTooShort", "Exposure too short", &P::ExposureTooShort},
        {"ExposureTooLong", "Exposure too long", &P::ExposureTooLong},
        {"IntervalTooShort", "Interval too short", &P::IntervalTooShort},
        {"IntervalUpperLimitViolation", "Interval upper limit exceeded",
         &P::IntervalUpperLimitViolation},
        {"EmptyTexts", "Empty texts", &P::EmptyTexts},
        {"TextsMoreThan2Lines", "Texts with more than 2 lines", &P::TextsMoreThan2Lines},
        {"TwinSpaces", "Twin spaces", &P::TwinSpaces},
        {"CheckItalics", "Italics", &P::CheckItalics},
        {"UserDefinedMarker", "User defined marker", &P::UserDefinedMarker},
    };
    auto *grid = new QGridLayout;
    int i = 0;
    for (const Check &check : checks) {
        auto *box = new QCheckBox(QLatin1String(check.caption), p.page());
        box->setObjectName(QLatin1String(check.name));
        b.bind(box, check.field);
        // The boxes fill a grid column by column, eight to a column. For example, ExposureTooLong
        // (i = 8) starts column 1 at row 0, and IntervalTooShort (i = 9) sits at row 1, column 1.
        // A seventeenth entry would start a third column.
        grid->addWidget(box, i % 8, i / 8);
        ++i;
    }
    p.add(grid);
    // The marker text sits below the grid; it goes with the UserDefinedMarker check above it.
    p.row(QStringLiteral("User defined marker:"), p.edit("UserDefMarkerStr", &P::UserDefMarkerStr));
    return p.finish();
}

QWidget *hardwarePage(ControlBindings &b)
{
    PageBuilder p(b);
    // The 120-pixel height cap limits only the height. row() still treats the list as wide and
    // stretches it across the row.
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("TimeCardAddressLB"));
    list->addItems(TimeCardAddressItems());
    list->setMaximumHeight(120);
    b.bind(list, &P::TimeCardAddressLB);
    p.row(QStringLiteral("Time code card address:"), list);
    auto *alpermann = new QCheckBox(QStringLiteral("Alpermann time code reader"), p.page());
    alpermann->setObjectName(QStringLiteral("EnableAlpermann"));
    // This box goes through bindEnabled rather than bind, unlike the page's other check boxes. It
    // is placed with add() because it has no caption row.
    b.bindEnabled(alpermann, &P::EnableAlpermann);
    p.add(alpermann);
    return p.finish();
}

QWidget *timeCodePage(ControlBindings &b)
{
    PageBuilder p(b);
    auto *fps = new QComboBox;
    fps->setObjectName(QStringLiteral("FPS"));
    // The rate combo is editable and bound as text, so a rate missing from FrameRateItems can
    // still be typed and stored.
    fps->setEditable(true);
    for (const char *rate : FrameRateItems)
        fps->addItem(QLatin1String(rate));
    b.bind(fps, &P::FPS);
    p.row(QStringLiteral("Frames per second:"), fps);
    // The frame-rate change dialog it would open is not part of this window yet.
    auto *change = new QPushButton(QStringLiteral("Change framerate..."), p.page());
    change->setObjectName(QStringLiteral("ButtonChangeFrameRate"));
    change->setEnabled(false);
    p.add(change);
    // These six limits use time-code edits and are stored as text.
    p.row(QStringLiteral("Auto recut:"), p.timeCode("AutoRecutFrames", &P::AutoRecutFrames));
    p.row(QStringLiteral("Minimum interval:"), p.timeCode("MinimumInterval", &P::MinimumInterval));
    p.row(QStringLiteral("Interval upper limit:"),
          p.timeCode("IntervalUpperLimit", &P::IntervalUpperLimit));
    p.row(QStringLiteral("Minimum duration:"), p.timeCode("MinimumDuration", &P::MinimumDuration));
    p.row(QStringLiteral("Maximum duration:"), p.timeCode("MaximumDuration", &P::MaximumDuration));
    p.row(QStringLiteral("Default first outcue:"),
          p.timeCode("DefaultFirstOutCue", &P::DefaultFirstOutCue));
    return p.finish();
}

QWidget *spellPage(ControlBindings &b, PageControls &c)
{
    PageBuilder p(b);
    // The host is empty here. Its layout is what later holds the spell engine's options, and it
    // has zero margins so those options line up with the custom options below.
    c.spellOptionsHost = new QWidget(p.page());
    c.spellOptionsHost->setObjectName(QStringLiteral("SpellConfigSheet"));
    // The layout installs itself on the host, so layout() returns it on the next line even though
    // the pointer is not kept.
    new QVBoxLayout(c.spellOptionsHost);
    c.spellOptionsHost->layout()->setContentsMargins(0, 0, 0, 0);
    p.add(c.spellOptionsHost);
    auto *custom = new QGroupBox(QStringLiteral("Custom options"), p.page());
    auto *layout = new QVBoxLayout(custom);
    const auto box = [&](const char *name, const QString &caption, bool P::*field) {
        auto *check = new QCheckBox(caption, custom);
        check->setObjectName(QLatin1String(name));
        b.bind(check, field);
        layout->addWidget(check);
        return check;
    };
    // Only the split-suggest box is kept in PageControls. The two live-checking boxes are bound
    // but disabled, so they show their stored values read-only.
    c.splitSuggest = box("SplitSuggestCheckBox", QStringLiteral("Suggest splitting a word"),
                         &P::SplitSuggestCheckBox);
    box("LiveSpellChecking", QStringLiteral("Live spell checking"), &P::LiveSpellChecking)
        ->setEnabled(false);
    box("LiveSpellCheckingDisplayMode", QStringLiteral("Live spell checking in display mode"),
        &P::LiveSpellCheckingDisplayMode)
        ->setEnabled(false);
    p.add(custom);
    return p.finish();
}

QWidget *customDictionaryPage(ControlBindings &b, PageControls &c)
{
    PageBuilder p(b);
    c.customDictionaryHost = new QWidget(p.page());
    c.customDictionaryHost->setObjectName(QStringLiteral("CustomDictionaryContentSheet"));
    new QVBoxLayout(c.customDictionaryHost);
    c.customDictionaryHost->layout()->setContentsMargins(0, 0, 0, 0);
    p.add(c.customDictionaryHost);
    // Returning page() instead of finish() leaves no stretch item, so the vertical layout gives
    // all the spare height to the host.
    return p.page(); // the word list takes the whole page
}

} // namespace

// The list index is the page's position in the page list: misc is 0, time code 10, spell 11 and
// the custom dictionary 12. Reordering these calls would change which page each list entry shows.
// The pages have no parent, so the caller must take ownership of them.
QList<QWidget *> BuildPreferencePages(ControlBindings &bindings, PageControls &controls)
{
    return {miscPage(bindings, controls),
            lineBreakPage(bindings, controls),
            togglePage(bindings),
            directoriesPage(bindings, controls),
            filePage(bindings),
            pacPage(bindings),
            stlPage(bindings),
            scantitlingPage(bindings, controls),
            globalCheckPage(bindings),
            hardwarePage(bindings),
            timeCodePage(bindings),
            spellPage(bindings, controls),
            customDictionaryPage(bindings, controls)};
}

} // namespace Mq::App::Widgets
