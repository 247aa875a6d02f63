// SPDX-License-Identifier: GPL-3.0-or-later
#include "propertiesform.h"

#include <platform/help/helptopics.h>

#include <core/timecode.h>
#include <core/widgets/tcedit.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Mq::Editing::GotoProps {

namespace {

// Builds a titled group box in parent and hands back its form layout through form. The caller
// fills that form with rows before the next call replaces it.
QGroupBox *group(const QString &title, QWidget *parent, QFormLayout *&form)
{
    auto *box = new QGroupBox(title, parent);
    form = new QFormLayout(box);
    return box;
}

} // namespace

QLineEdit *TPropertiesForm::edit(const char *name)
{
    // Each line edit is parented to the dialog and named by name. addRow later moves it into its
    // group box.
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// All fields are built first and then placed in three tabs. The language combo stays empty until
// showEvent fills it.
TPropertiesForm::TPropertiesForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PropertiesForm"));
    setWindowTitle(QStringLiteral("File properties"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicFileProperties);
    m_originalTitle = edit("OriginalProgramTitleEdit");
    m_originalEpisode = edit("OriginalEpisodeTitleEdit");
    m_title = edit("TranslatedProgramTitleEdit");
    m_episode = edit("TranslatedEpisodeTitleEdit");
    m_reference = edit("ReferenceCodeEdit");
    m_start = new Core::Widgets::TTCEdit(this);
    m_start->setObjectName(QStringLiteral("ProgrammeStartTCEdit"));
    m_revision = new QSpinBox(this);
    m_revision->setObjectName(QStringLiteral("RevisionNRSpinEdit"));
    // Revisions passed in through SetFields are held to 0..9999 by the spin box.
    m_revision->setRange(0, 9999);
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("LanguageSetComboBox"));
    m_translatorName = edit("TranslatorNameEdit");
    m_translatorContact = edit("TranslatorContactDetailsEdit");
    m_editorName = edit("EditorNameEdit");
    m_editorContact = edit("EditorContactDetailsEdit");
    m_publisherName = edit("PublisherNameEdit");
    m_publisherOrigin = edit("PublisherOriginEdit");
    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("CommentsMemo"));

    auto *tabs = new QTabWidget(this);
    // form is set by each group call, so every addRow must follow one.
    QFormLayout *form = nullptr;
    auto *titles = new QWidget(tabs);
    auto *titlesLayout = new QVBoxLayout(titles);
    titlesLayout->addWidget(group(QStringLiteral("Original"), titles, form));
    form->addRow(QStringLiteral("Program title"), m_originalTitle);
    form->addRow(QStringLiteral("Episode title"), m_originalEpisode);
    titlesLayout->addWidget(group(QStringLiteral("Translated"), titles, form));
    form->addRow(QStringLiteral("Program title"), m_title);
    form->addRow(QStringLiteral("Episode title"), m_episode);
    titlesLayout->addWidget(group(QStringLiteral("Additional"), titles, form));
    form->addRow(QStringLiteral("Program start"), m_start);
    form->addRow(QStringLiteral("Revision number"), m_revision);
    form->addRow(QStringLiteral("Reference code"), m_reference);
    form->addRow(QStringLiteral("Language"), m_language);
    tabs->addTab(titles, QStringLiteral("&Titles"));

    auto *people = new QWidget(tabs);
    auto *peopleLayout = new QVBoxLayout(people);
    peopleLayout->addWidget(group(QStringLiteral("Translator"), people, form));
    form->addRow(QStringLiteral("Name"), m_translatorName);
    form->addRow(QStringLiteral("Contact details"), m_translatorContact);
    peopleLayout->addWidget(group(QStringLiteral("Editor"), people, form));
    form->addRow(QStringLiteral("Name"), m_editorName);
    form->addRow(QStringLiteral("Contact details"), m_editorContact);
    peopleLayout->addWidget(group(QStringLiteral("Publisher"), people, form));
    form->addRow(QStringLiteral("Name"), m_publisherName);
    form->addRow(QStringLiteral("Origin"), m_publisherOrigin);
    tabs->addTab(people, QStringLiteral("Translator"));

    auto *comments = new QWidget(tabs);
    auto *commentsLayout = new QVBoxLayout(comments);
    commentsLayout->addWidget(group(QStringLiteral("Comments for subtitle file"), comments, form));
    // The comments memo takes a whole form row with no label.
    form->addRow(m_comments);
    tabs->addTab(comments, QStringLiteral("Comments"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    // Connecting to QDialog::accept still runs this class's accept override, which writes the
    // fields back first.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

void TPropertiesForm::SetPreferences(Core::MetaData *meta, LanguageSource languages,
                                     std::function<int()> preferencesSelection)
{
    // The metadata is held by pointer, not owned, and must stay alive while the dialog can show or
    // accept. The language source and selection are called on every show, so SetPreferences must
    // come before show for anything to load.
    m_meta = meta;
    m_source = std::move(languages);
    m_selection = std::move(preferencesSelection);
}

PropertiesFields TPropertiesForm::Fields() const
{
    PropertiesFields f;
    f.originalTitle = m_originalTitle->text();
    f.originalEpisode = m_originalEpisode->text();
    f.title = m_title->text();
    f.episode = m_episode->text();
    f.startTime = m_start->text();
    f.revision = m_revision->value();
    f.referenceCode = m_reference->text();
    // The language is the combo index into m_languages, -1 when the list is empty.
    f.language = m_language->currentIndex();
    f.translatorName = m_translatorName->text();
    f.translatorContact = m_translatorContact->text();
    f.editorName = m_editorName->text();
    f.editorContact = m_editorContact->text();
    f.publisherName = m_publisherName->text();
    // The memo's own line ends are LF; the shown form is CR LF.
    f.comment = m_comments->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return f;
}

void TPropertiesForm::SetFields(const PropertiesFields &f)
{
    m_originalTitle->setText(f.originalTitle);
    m_originalEpisode->setText(f.originalEpisode);
    m_title->setText(f.title);
    m_episode->setText(f.episode);
    m_start->SetText(f.startTime);
    m_revision->setValue(f.revision);
    m_reference->setText(f.referenceCode);
    m_language->setCurrentIndex(f.language);
    m_translatorName->setText(f.translatorName);
    m_translatorContact->setText(f.translatorContact);
    m_editorName->setText(f.editorName);
    m_editorContact->setText(f.editorContact);
    m_publisherName->setText(f.publisherName);
    m_comments->setPlainText(
        QString(f.comment).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TPropertiesForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The preferences may have rebuilt their list since the last show.
    m_languages = m_source ? m_source() : QList<LanguageItem>{};
    m_language->clear();
    for (const LanguageItem &item : m_languages)
        m_language->addItem(item.localizedName);
    if (m_meta)
        SetFields(FieldsFromMetaData(*m_meta, m_languages, m_selection ? m_selection() : -1));
}

void TPropertiesForm::accept()
{
    // With metadata set, Ok writes the fields back against the same language list they were shown
    // with. Cancel goes through reject and leaves the metadata unchanged.
    if (m_meta)
        FieldsToMetaData(Fields(), m_languages, *m_meta);
    QDialog::accept();
}

} // namespace Mq::Editing::GotoProps
