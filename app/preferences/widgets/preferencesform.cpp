// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferencesform.h"

#include "controlbindings.h"
#include "preferencespages.h"
#include "spellpages.h"

#include <app/preferences/linebreak.h>
#include <app/preferences/preferencesio.h>
#include <core/messagecenter.h>
#include <core/settings/registrymanager.h>
#include <editing/spell/spellengine.h>
#include <platform/prompts/prompts.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Mq::App::Widgets {

// Titles are matched to pages in m_pages by position, and pageShown, CurrentPageTitle and the
// start-page lookup rely on that. The two leading spaces indent sub-pages in the selector and are
// trimmed only for the heading, so a start-page title must include them to match.
const QStringList &TPreferencesForm::PageTitles()
{
    static const QStringList titles{
        QStringLiteral("Miscellaneous settings"),
        QStringLiteral("Line break"),
        QStringLiteral("Toggle settings"),
        QStringLiteral("Directories"),
        QStringLiteral("File settings"),
        QStringLiteral("  Pac and Rac files"),
        QStringLiteral("  Spruce DVD Subtitle files"),
        QStringLiteral("  Scantitling files"),
        QStringLiteral("Global check settings"),
        QStringLiteral("Hardware"),
        QStringLiteral("Time code"),
        QStringLiteral("Spell check"),
        QStringLiteral("Custom dictionary contents"),
    };
    return titles;
}

// The language list is read once; buildPages fills the combo from it.
TPreferencesForm::TPreferencesForm(Preferences &prefs, QWidget *parent)
    : QDialog(parent), m_prefs(prefs), m_bindings(std::make_unique<ControlBindings>()),
      m_controls(std::make_unique<PageControls>())
{
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Preferences"));
    m_languages = SupportedLanguages();
    buildPages();
    resize(612, 428);
}

// The last backup number is written on destruction, and only once LoadSettings has set a store;
// SavePreferences leaves it out.
TPreferencesForm::~TPreferencesForm()
{
    if (m_store)
        SaveLastBackupNr(m_prefs, *m_store);
}

// Builds the selector, heading and page stack, then wires the controls. Selecting page 0 at the
// end shows it and sets the heading through currentRowChanged.
void TPreferencesForm::buildPages()
{
    m_pageSelector = new QListWidget(this);
    m_pageSelector->setObjectName(QStringLiteral("lbPageSelector"));
    m_pageSelector->addItems(PageTitles());
    // Fits the selector to its widest title plus a margin, with no horizontal scroll bar.
    m_pageSelector->setFixedWidth(m_pageSelector->sizeHintForColumn(0) + 12);
    m_pageSelector->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_topPanel = new QLabel(this);
    m_topPanel->setObjectName(QStringLiteral("TopPanel"));
    m_topPanel->setStyleSheet(QStringLiteral(
        "QLabel { background: #0a246a; color: white; font-weight: bold; padding: 6px; }"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    for (QWidget *page : BuildPreferencePages(*m_bindings, *m_controls))
        m_pages->addWidget(page);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("bPrefsOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bPrefsCancel"));
    setProperty("helpContext", 700); // F1 and the Help button open the preferences topic
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("bPrefsHelp"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TPreferencesForm::helpRequested);

    auto *right = new QVBoxLayout;
    right->addWidget(m_topPanel);
    right->addWidget(m_pages, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(m_pageSelector);
    body->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    PageControls &c = *m_controls;
    for (const LanguageChoice &language : std::as_const(m_languages))
        c.language->addItem(language.localizedName);
    // The combo is sorted after filling, so its indexes do not follow m_languages; lookups go by
    // the shown name.
    c.language->model()->sort(0);
    // activated comes only from a user choice, so loading a language into the combo leaves the
    // font combos' text alone.
    connect(c.language, &QComboBox::activated, this, [this] {
        m_controls->font1->setCurrentText(QString());
        m_controls->font2->setCurrentText(QString());
    });
    // A click on any line-break radio or either box re-derives the enabled rows and box state.
    // clicked is not emitted by setChecked, so LoadSettings calls updateLineBreakControls itself.
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(c.as2020), static_cast<QAbstractButton *>(c.atMaxValue),
          static_cast<QAbstractButton *>(c.atBestFit),
          static_cast<QAbstractButton *>(c.maxValueBox),
          static_cast<QAbstractButton *>(c.safeArea)})
        connect(b, &QAbstractButton::clicked, this, [this] { updateLineBreakControls(); });
    connect(c.selectAutoSaveDir, &QPushButton::clicked, this,
            [this] { browseFolder(m_controls->autoSaveDirectory); });
    connect(c.selectVideoCacheFilesDir, &QPushButton::clicked, this,
            [this] { browseFolder(m_controls->videoCacheDirectory); });
    // With an engine set, toggling the box changes the engine's options at once, before any save.
    connect(c.splitSuggest, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_spellEngine)
            return;
        auto options = m_spellEngine->options();
        options.suggestWordSplit = on;
        m_spellEngine->setOptions(options);
    });
    connect(m_pageSelector, &QListWidget::currentRowChanged, this,
            [this](int row) { pageShown(row); });
    selectPage(0);
}

void TPreferencesForm::selectPage(int index)
{
    m_pageSelector->setCurrentRow(index);
}

// A row of -1 (selection cleared) is ignored. The spell pages are built lazily, when one of them
// is first shown.
void TPreferencesForm::pageShown(int index)
{
    if (index < 0)
        return;
    m_pages->setCurrentIndex(index);
    m_topPanel->setText(PageTitles().value(index).trimmed());
    // Each host sits inside its page, so the page is recognised through the host's parent.
    if (m_pages->currentWidget() == m_controls->spellOptionsHost->parentWidget() ||
        m_pages->currentWidget() == m_controls->customDictionaryHost->parentWidget())
        embedSpellPages();
}

QString TPreferencesForm::CurrentPageTitle() const
{
    return PageTitles().value(m_pages->currentIndex());
}

void TPreferencesForm::SetStartPage(const QString &pageTitle)
{
    m_startPage = pageTitle;
}

// The same engine again is a no-op. A different engine, or null, deletes the panels built for the
// old one, and embedSpellPages builds new ones when their page is next shown.
void TPreferencesForm::SetSpellEngine(Editing::Spell::SpellEngine *engine)
{
    if (engine == m_spellEngine)
        return;
    m_spellEngine = engine;
    // A new engine gets new pieces on the next display of its pages.
    for (QWidget *host : {m_controls->spellOptionsHost, m_controls->customDictionaryHost}) {
        for (QWidget *child : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete child;
    }
}

// A host counts as unbuilt while it has no widget descendants. Before the options panel is made,
// the engine's split-suggestion option is set from the checkbox.
void TPreferencesForm::embedSpellPages()
{
    if (!m_spellEngine)
        return;
    PageControls &c = *m_controls;
    if (m_pages->currentWidget() == c.spellOptionsHost->parentWidget() &&
        c.spellOptionsHost->findChildren<QWidget *>().isEmpty()) {
        auto options = m_spellEngine->options();
        options.suggestWordSplit = c.splitSuggest->isChecked();
        m_spellEngine->setOptions(options);
        c.spellOptionsHost->layout()->addWidget(new SpellOptionsPanel(*m_spellEngine));
    }
    if (m_pages->currentWidget() == c.customDictionaryHost->parentWidget() &&
        c.customDictionaryHost->findChildren<QWidget *>().isEmpty())
        c.customDictionaryHost->layout()->addWidget(new CustomDictionaryEditor(*m_spellEngine));
}

// Remembers the store for later saves, loads, and fills the bound controls. The radios are not
// bound, so they are checked here from LineBreakMethod before the dependent states are derived.
void TPreferencesForm::LoadSettings(Core::TRegistryManager &store)
{
    m_store = &store;
    const QStringList warnings = LoadPreferences(m_prefs, store);
    m_bindings->toControls(m_prefs);
    PageControls &c = *m_controls;
    c.as2020->setChecked(m_prefs.LineBreakMethod == LineBreakRadio::As2020);
    c.atMaxValue->setChecked(m_prefs.LineBreakMethod == LineBreakRadio::AtMaxValue);
    c.atBestFit->setChecked(m_prefs.LineBreakMethod == LineBreakRadio::AtBestFit);
    updateLineBreakControls();
    showWarnings(warnings);
}

// As2020 is taken when neither other radio is checked. boxChecked can force the max-value box on;
// under AtMaxValue it ends checked and disabled.
void TPreferencesForm::updateLineBreakControls()
{
    PageControls &c = *m_controls;
    LineBreakChoice choice;
    choice.radio = c.atMaxValue->isChecked()  ? LineBreakRadio::AtMaxValue
                   : c.atBestFit->isChecked() ? LineBreakRadio::AtBestFit
                                              : LineBreakRadio::As2020;
    choice.maxValueBox = c.maxValueBox->isChecked();
    const LineBreakControls states = LineBreakControlStates(choice, c.safeArea->isChecked());
    c.fineTuneRow->setEnabled(states.fineTuneEnabled);
    c.bestFitRow->setEnabled(states.bestFitEnabled);
    c.maxCharRow->setEnabled(states.maxCharEnabled);
    c.maxValueBox->setChecked(states.boxChecked);
    c.maxValueBox->setEnabled(states.boxEnabled);
}

// Bound values are taken first, then the radio choice, which the bindings do not cover.
void TPreferencesForm::takeControls()
{
    m_bindings->fromControls(m_prefs);
    m_prefs.LineBreakMethod = m_controls->atMaxValue->isChecked()  ? LineBreakRadio::AtMaxValue
                              : m_controls->atBestFit->isChecked() ? LineBreakRadio::AtBestFit
                                                                   : LineBreakRadio::As2020;
}

// Does nothing until LoadSettings has given a store.
void TPreferencesForm::SaveSettings()
{
    if (!m_store)
        return;
    takeControls();
    SavePreferences(m_prefs, *m_store);
}

// Commits at most once per activation: showEvent and regaining activation clear the flag, so
// losing activation and then hiding commits once. The controls are refreshed afterwards because a
// refused frame rate text is replaced by the current rate.
void TPreferencesForm::deactivate()
{
    if (!m_store || m_savedSinceActivation)
        return;
    m_savedSinceActivation = true;
    takeControls();
    const QStringList warnings = CommitPreferences(m_prefs, *m_store, [this] {
        if (m_frameRateMessage)
            m_frameRateMessage->Send();
    });
    m_bindings->toControls(m_prefs);
    showWarnings(warnings);
}

// Warnings are dropped when no prompts object is set.
void TPreferencesForm::showWarnings(const QStringList &warnings)
{
    if (warnings.isEmpty() || !m_prompts)
        return;
    // Not from inside the activation change that brought them.
    QTimer::singleShot(0, this, [this, warnings] {
        for (const QString &warning : warnings)
            m_prompts->message(Platform::Prompts::Kind::Warning, warning,
                               Platform::Prompts::Button::Ok);
    });
}

// Both lookups treat the combo's current text as the selected language, with the fallbacks of the
// App lookups.
LanguageChoice TPreferencesForm::GetSelectedLocale() const
{
    return App::GetSelectedLocale(m_languages, m_controls->language->currentText());
}

LanguageChoice TPreferencesForm::GetLocaleByAbbreviation(const QString &abbreviation) const
{
    return App::GetLocaleByAbbreviation(m_languages, abbreviation,
                                        m_controls->language->currentText());
}

// A cancelled dialog returns an empty string and leaves the edit unchanged. A chosen folder gets a
// trailing separator unless it already ends in one, like the stored defaults such as
// ".../Videos/".
void TPreferencesForm::browseFolder(QLineEdit *edit)
{
    QString folder = QFileDialog::getExistingDirectory(this, QString(), edit->text());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    edit->setText(folder);
}

// Each show reloads from the store. A start page set before showing is used once and then cleared;
// an unknown title keeps the current page.
void TPreferencesForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_savedSinceActivation = false;
    if (m_store)
        LoadSettings(*m_store);
    if (!m_startPage.isEmpty()) {
        const int index = PageTitles().indexOf(m_startPage);
        if (index >= 0)
            selectPage(index);
        m_startPage.clear();
    }
}

// Commits before the base handler, so closing by OK or Cancel saves what the controls hold.
void TPreferencesForm::hideEvent(QHideEvent *event)
{
    deactivate();
    QDialog::hideEvent(event);
}

// Only activation changes of a visible dialog count. Gaining activation re-arms the commit, and
// losing it commits.
void TPreferencesForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow())
        m_savedSinceActivation = false;
    else
        deactivate();
}

} // namespace Mq::App::Widgets
