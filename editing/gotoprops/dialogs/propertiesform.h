// SPDX-License-Identifier: GPL-3.0-or-later
// TPropertiesForm ("File properties"): edits the document's metadata on three pages (titles,
// translator, comments). Every text is Unicode. The language list is asked for on every show, so
// it follows the preferences' list as it is now. GUI thread only; the metadata must outlive the
// dialog's showing.
#pragma once

#include <editing/gotoprops/gotoprops.h>

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace Mq::Core::Widgets {
class TTCEdit;
}

namespace Mq::Editing::GotoProps {

class TPropertiesForm final : public QDialog
{
public:
    using LanguageSource = std::function<QList<LanguageItem>()>;

    explicit TPropertiesForm(QWidget *parent = nullptr);

    // The metadata edited and where the language list and its selection come from.
    void SetPreferences(Core::MetaData *meta, LanguageSource languages,
                        std::function<int()> preferencesSelection);
    PropertiesFields Fields() const;
    void SetFields(const PropertiesFields &fields);
    const QList<LanguageItem> &Languages() const { return m_languages; }
    // "Ok": every field written back.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *edit(const char *name);

    Core::MetaData *m_meta = nullptr;
    LanguageSource m_source;
    std::function<int()> m_selection;
    QList<LanguageItem> m_languages;
    QLineEdit *m_originalTitle, *m_originalEpisode, *m_title, *m_episode, *m_reference;
    Core::Widgets::TTCEdit *m_start;
    QSpinBox *m_revision;
    QComboBox *m_language;
    QLineEdit *m_translatorName, *m_translatorContact, *m_editorName, *m_editorContact;
    QLineEdit *m_publisherName, *m_publisherOrigin;
    QPlainTextEdit *m_comments;
};

} // namespace Mq::Editing::GotoProps
