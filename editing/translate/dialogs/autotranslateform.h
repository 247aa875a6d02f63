// SPDX-License-Identifier: GPL-3.0-or-later
// TAutotranslateForm ("Autotranslate", always on top): sends the text of each subtitle of a range
// to the chosen web translation service and puts the answers back, one undo step for the range.
// "Translate all" takes every subtitle, "Translate range" From..To, "Test" translates the example
// memo. The progress window's Stop ends the range between subtitles and ends a waiting request.
// Any failure is told once in a message box, as plain text.
//
// The caller gives the document, the language list and the service, shows it modally and loads
// the current subtitle again afterwards. The document must outlive the showing. GUI thread only.
#pragma once

#include <editing/translate/autotranslate.h>

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Platform::Http {
class HttpClient;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Editing::Translate::Dialogs {

// One entry of the preferences' language list.
struct LanguageItem
{
    QString name;         // as the list shows it
    QString iso639;       // "en"
    QString abbreviation; // the three-letter Windows name, "ENU"
};

class TAutotranslateForm final : public QDialog
{
public:
    TAutotranslateForm(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);
    ~TAutotranslateForm() override;

    // selected: the preferences' choice in languages; useGoogle chooses the service.
    void SetPreferences(Core::TMemManager *document, const QList<LanguageItem> &languages,
                        int selected, bool useGoogle, const ServiceSettings &settings);

    void FormShow();
    // Both translate buttons; all: every subtitle.
    void btnTranslateClick(bool all);
    void btnTestClick();

    QComboBox *TranslateFromCombo;
    QComboBox *TranslateToCombo;
    QSpinBox *FromSubtitle;
    QSpinBox *ToSubtitle;
    QPushButton *btnTranslate;
    QPushButton *btnTranslateRange;
    QPushButton *btnTest;
    QPushButton *btnCancel;
    QPlainTextEdit *FromMemo;
    QPlainTextEdit *ToMemo;

    // The pause between requests; by default a local event loop that Stop ends early.
    std::function<void(int ms)> Wait;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Translator translator();

    Platform::Prompts::Prompts &m_prompts;
    std::unique_ptr<Platform::Http::HttpClient> m_client;
    Core::TMemManager *m_document = nullptr;
    QList<LanguageItem> m_languages;
    int m_selected = -1;
    bool m_useGoogle = true;
    ServiceSettings m_settings;
    QString m_errorText;
};

} // namespace Mq::Editing::Translate::Dialogs
