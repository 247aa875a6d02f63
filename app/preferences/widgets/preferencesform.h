// SPDX-License-Identifier: GPL-3.0-or-later
// The "Preferences" window: thirteen pages chosen from a list on the left, editing the preferences
// model. It loads the model from the settings store whenever it is shown and saves it whenever it
// loses activation (also when it closes, by Ok or by Cancel: Cancel does not undo what was
// changed). A changed frame rate is applied then, and the frame-rate message is sent once.
//
// Ownership: the model, the store, the message object, the prompts and the spell engine belong
// to the caller and must outlive the window (or be replaced through the setters). Created when
// first shown and kept until the program ends. Thread: GUI thread.
#pragma once

#include <app/preferences/languages.h>
#include <app/preferences/preferences.h>

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace Mq::Core {
class TRegistryManager;
class TSimpleMsgObj;
} // namespace Mq::Core
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Editing::Spell {
class SpellEngine;
}

namespace Mq::App::Widgets {

class ControlBindings;
struct PageControls;

class TPreferencesForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TPreferencesForm(Preferences &prefs, QWidget *parent = nullptr);
    ~TPreferencesForm() override;

    // Keeps the store and fills the model and every control from it.
    void LoadSettings(Core::TRegistryManager &store);
    // Keeps the store that each showing loads from; the model is taken as it is until then.
    void SetStore(Core::TRegistryManager &store) { m_store = &store; }
    // Writes every control's value to the model and the store.
    void SaveSettings();
    // The page the next show selects, by its list text ("Spell check", "Time code", ...).
    void SetStartPage(const QString &pageTitle);

    QChar GetDashCharacter() const { return m_prefs.GetDashCharacter(); }
    LanguageChoice GetSelectedLocale() const;
    LanguageChoice GetLocaleByAbbreviation(const QString &abbreviation) const;

    void SetFrameRateMessage(Core::TSimpleMsgObj *message) { m_frameRateMessage = message; }
    void SetPrompts(Platform::Prompts::Prompts *prompts) { m_prompts = prompts; }
    // The engine behind the two spell pages; without one they stay empty.
    void SetSpellEngine(Editing::Spell::SpellEngine *engine);

    // The title of the page on show.
    QString CurrentPageTitle() const;
    static const QStringList &PageTitles();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

signals:
    // The Help button: the preferences' help topic is to be shown.
    void helpRequested();

private:
    void buildPages();
    void selectPage(int index);
    void pageShown(int index);
    void updateLineBreakControls();
    void takeControls();
    void browseFolder(QLineEdit *edit);
    void embedSpellPages();
    // FormDeactivate: apply a changed frame rate, then save.
    void deactivate();
    void showWarnings(const QStringList &warnings);

    Preferences &m_prefs;
    Core::TRegistryManager *m_store = nullptr;
    Core::TSimpleMsgObj *m_frameRateMessage = nullptr;
    Platform::Prompts::Prompts *m_prompts = nullptr;
    Editing::Spell::SpellEngine *m_spellEngine = nullptr;
    QString m_startPage;
    QList<LanguageChoice> m_languages;
    bool m_savedSinceActivation = false;

    std::unique_ptr<ControlBindings> m_bindings;
    std::unique_ptr<PageControls> m_controls;
    QListWidget *m_pageSelector = nullptr;
    QLabel *m_topPanel = nullptr;
    QStackedWidget *m_pages = nullptr;
};

} // namespace Mq::App::Widgets
