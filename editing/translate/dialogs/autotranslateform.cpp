// SPDX-License-Identifier: GPL-3.0-or-later
#include "autotranslateform.h"

#include <core/memmanager.h>
#include <core/widgets/progressform.h>
#include <editing/range/rangeselection.h>
#include <platform/help/helptopics.h>
#include <platform/http/httpclient.h>
#include <platform/prompts/prompts.h>

#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace Mq::Editing::Translate::Dialogs {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

// An answer for one subtitle is small; anything larger is not a translation.
constexpr qint64 MaxAnswerBytes = 64 * 1024;

// Each item carries its ISO 639 code as data, which translator() reads back as the service's from
// and to values.
void fillLanguages(QComboBox *combo, const QList<LanguageItem> &languages, int selected)
{
    for (const LanguageItem &item : languages)
        combo->addItem(item.name, item.iso639);
    combo->setCurrentIndex(selected);
}

} // namespace

// The dialog owns the client, limited to MaxAnswerBytes per answer. Translators built by
// translator() hold a reference to it, so the client lives as long as the form.
TAutotranslateForm::TAutotranslateForm(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts),
      m_client(std::make_unique<Platform::Http::HttpClient>(MaxAnswerBytes))
{
    setObjectName(QStringLiteral("AutotranslateForm"));
    setWindowTitle(QStringLiteral("Autotranslate"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicAutoTranslate);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    TranslateFromCombo = new QComboBox(this);
    TranslateToCombo = new QComboBox(this);
    FromSubtitle = new QSpinBox(this);
    ToSubtitle = new QSpinBox(this);
    btnTranslate = new QPushButton(QStringLiteral("Translate all"), this);
    btnTranslateRange = new QPushButton(QStringLiteral("Translate range"), this);
    btnTest = new QPushButton(QStringLiteral("Test"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FromMemo = new QPlainTextEdit(this);
    ToMemo = new QPlainTextEdit(this);
    // This sample stays only when FormShow finds no subtitle to show in its place.
    FromMemo->setPlainText(QStringLiteral("Line 1 This is a small test,\nLine 2"));
    ToMemo->setReadOnly(true);
    TranslateFromCombo->setObjectName(QStringLiteral("TranslateFromCombo"));
    TranslateToCombo->setObjectName(QStringLiteral("TranslateToCombo"));
    FromSubtitle->setObjectName(QStringLiteral("FromSubtitle"));
    ToSubtitle->setObjectName(QStringLiteral("ToSubtitle"));
    btnTranslate->setObjectName(QStringLiteral("btnTranslate"));
    btnTranslateRange->setObjectName(QStringLiteral("btnTranslateRange"));
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *languages = new QFormLayout;
    languages->addRow(QStringLiteral("Translate from:"), TranslateFromCombo);
    languages->addRow(QStringLiteral("Translate to:"), TranslateToCombo);
    auto *range = new QFormLayout;
    range->addRow(QStringLiteral("From:"), FromSubtitle);
    range->addRow(QStringLiteral("To:"), ToSubtitle);
    auto *memos = new QGridLayout;
    memos->addWidget(FromMemo, 0, 0);
    memos->addWidget(ToMemo, 0, 1);
    memos->addWidget(btnTest, 1, 0, 1, 2, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTranslate);
    buttons->addWidget(btnTranslateRange);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto *top = new QHBoxLayout;
    top->addLayout(languages);
    top->addLayout(range);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(memos);
    all->addLayout(buttons);

    // Both buttons share one handler; true takes the whole document, false takes the spin boxes.
    connect(btnTranslate, &QPushButton::clicked, this, [this] { btnTranslateClick(true); });
    connect(btnTranslateRange, &QPushButton::clicked, this, [this] { btnTranslateClick(false); });
    connect(btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TAutotranslateForm::~TAutotranslateForm() = default;

// The values are only stored here and are applied by FormShow at the next show.
void TAutotranslateForm::SetPreferences(Core::TMemManager *document,
                                        const QList<LanguageItem> &languages, int selected,
                                        bool useGoogle, const ServiceSettings &settings)
{
    m_document = document;
    m_languages = languages;
    m_selected = selected;
    m_useGoogle = useGoogle;
    m_settings = settings;
}

void TAutotranslateForm::showEvent(QShowEvent *event)
{
    // The contents are refreshed before the base class shows the window, so it never appears with
    // stale values.
    FormShow();
    QDialog::showEvent(event);
}

void TAutotranslateForm::FormShow()
{
    setWindowTitle(m_useGoogle ? QStringLiteral("Google autotranslate")
                               : QStringLiteral("Microsoft Bing autotranslate"));
    // The combos are filled only once, so choices made in an earlier showing survive. If several
    // languages share the document's code, the last match is selected.
    if (TranslateFromCombo->count() == 0) {
        fillLanguages(TranslateFromCombo, m_languages, m_selected);
        const QString code = m_document ? m_document->GetMetaData().LanguageCode : QString();
        for (int i = 0; !code.isEmpty() && i < m_languages.size(); ++i)
            if (m_languages[i].abbreviation == code)
                TranslateFromCombo->setCurrentIndex(i);
    }
    if (TranslateToCombo->count() == 0)
        fillLanguages(TranslateToCombo, m_languages, m_selected);
    if (m_document) {
        // An empty document still gets the range 0..0.
        const int last = std::max(0, m_document->Count() - 1);
        FromSubtitle->setRange(0, last);
        ToSubtitle->setRange(0, last);
        // The first subtitle of the programme: a new document's zero subtitle holds none.
        const int example = m_document->HasZeroSubtitle() ? 1 : 0;
        if (m_document->Count() > example) {
            QString lines = m_document->GetAllIntoLargeString(example, false);
            // The edit widget shows plain '\n' breaks; btnTestClick turns them back into CR LF.
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            FromMemo->setPlainText(lines);
        }
        const Range::SubtitleRange range = Range::InitialRange(*m_document);
        FromSubtitle->setValue(range.from);
        ToSubtitle->setValue(range.to);
    }
    // m_errorText holds the last failure text and is reset on each show.
    m_errorText.clear();
}

Translator TAutotranslateForm::translator()
{
    // The stored settings are copied so the combos' current codes apply to this request only.
    ServiceSettings settings = m_settings;
    settings.from = TranslateFromCombo->currentData().toString();
    settings.to = TranslateToCombo->currentData().toString();
    return Translator(m_useGoogle ? Service::Google : Service::Bing, settings, *m_client);
}

void TAutotranslateForm::btnTranslateClick(bool all)
{
    if (!m_document)
        return;
    Translator service = translator();
    // A missing key is reported before any progress window opens.
    m_errorText = service.MissingSetting();
    if (!m_errorText.isEmpty()) {
        m_prompts.message(Kind::Error, m_errorText, Button::Ok);
        return;
    }
    const int from = all ? 0 : FromSubtitle->value();
    // When the whole document is empty, from is 0 and to is -1, so the check below reports "From
    // (0) is after To (-1)".
    const int to = all ? m_document->Count() - 1 : ToSubtitle->value();
    if (from > to) {
        m_prompts.message(
            Kind::Information,
            QStringLiteral("Nothing to translate: From (%1) is after To (%2).").arg(from).arg(to),
            Button::Ok);
        return;
    }
    Core::Widgets::TProgressForm progress(this);
    progress.SetMin(from);
    progress.SetMax(to);
    progress.SetSmooth(true);
    progress.SetCaption(QStringLiteral("Please wait while translating texts."));
    progress.SetRunning(true);
    progress.setWindowModality(Qt::ApplicationModal);
    // Abort cancels the request in flight. The pause has its own quit connection below.
    connect(progress.AbortButton(), &QPushButton::clicked, this, [this] { m_client->cancel(); });
    progress.show();
    RangeHooks hooks;
    hooks.running = [&progress] { return progress.Running(); };
    hooks.progress = [&progress](int i) { progress.SetPosition(i); };
    // When the Wait member is set it replaces the pause. Otherwise the local loop ends on its
    // timer or on an Abort click, so a stop does not sit out the whole pause.
    hooks.wait = [this, &progress](int ms) {
        if (Wait)
            return Wait(ms);
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        connect(progress.AbortButton(), &QPushButton::clicked, &loop, &QEventLoop::quit);
        loop.exec();
    };
    const RangeOutcome outcome = TranslateRange(*m_document, from, to, service, hooks);
    // The running state is read before close().
    const bool stopped = !progress.Running();
    progress.close();
    // A request ended by Stop is no failure to report.
    m_errorText = stopped ? QString() : outcome.error;
    if (!m_errorText.isEmpty())
        m_prompts.message(Kind::Error, m_errorText, Button::Ok);
    // This warning can follow the error message; both are shown before the dialog closes.
    if (!outcome.keptOriginal.isEmpty())
        m_prompts.message(Kind::Warning, KeptOriginalMessage(outcome.keptOriginal), Button::Ok);
    // The dialog is accepted even after a failure, keeping the subtitles translated before it.
    accept();
}

void TAutotranslateForm::btnTestClick()
{
    Translator service = translator();
    QString text = FromMemo->toPlainText();
    // The text is brought to the form Translate expects, CR LF after every line including the
    // last. An empty memo stays empty and comes back as one break.
    text.replace(u'\n', QStringLiteral("\r\n"));
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    // No protection flag is passed, so an answer that lost a mark is reported as an error here.
    const Core::Result<QString> translated = service.Translate(text);
    m_errorText = translated.error();
    if (!translated) {
        m_prompts.message(Kind::Error, m_errorText, Button::Ok);
        return;
    }
    QString result = translated.value();
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ToMemo->setPlainText(result);
}

} // namespace Mq::Editing::Translate::Dialogs
