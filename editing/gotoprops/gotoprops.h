// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the go-to dialog (what an entry gives and whether the dialog closes) and of the
// file properties dialog (its fields to and from the document's metadata, the language chosen
// from a list). Pure functions; any thread.
#pragma once

#include <core/metadata.h>

#include <QList>
#include <QString>

namespace Mq::Editing::GotoProps {

// What "Goto" or Enter does with the entered text.
struct GotoOutcome
{
    int result = -1;   // the chosen index; -1 for no choice
    bool close = true; // false: the dialog stays open
    QString message;   // shown to the user when not empty
    bool operator==(const GotoOutcome &) const = default;
};

// highest: the highest allowed index, -1 for no limit.
GotoOutcome ValidateGoto(const QString &entry, int highest);

// One language of the list the properties dialog offers.
struct LanguageItem
{
    QString localizedName; // what the list shows
    QString englishName;   // the language's English name, e.g. "English"
    QString abbreviation;  // three letters, e.g. "ENU"
};

// The list entry for the metadata's language: the first whose abbreviation is code, else the
// first whose English or shown name is language, else the first whose English name occurs in
// language; fallback when language is empty or nothing matches.
int FindLanguage(const QList<LanguageItem> &languages, const QString &language, const QString &code,
                 int fallback);

// The dialog's fields as shown. Texts are Unicode throughout; the comment is shown with CR LF.
struct PropertiesFields
{
    QString originalTitle, originalEpisode, title, episode;
    QString startTime; // a time-code text; the empty time code when unset
    int revision = 1;
    QString referenceCode;
    int language = -1; // index into the language list
    QString translatorName, translatorContact, editorName, editorContact, publisherName;
    QString comment;
    bool operator==(const PropertiesFields &) const = default;
};

// preferencesSelection: the preferences' selected language, kept when the metadata names none.
PropertiesFields FieldsFromMetaData(const Core::MetaData &meta,
                                    const QList<LanguageItem> &languages, int preferencesSelection);
// "Ok": every field written back; the language only when one is selected.
void FieldsToMetaData(const PropertiesFields &fields, const QList<LanguageItem> &languages,
                      Core::MetaData &meta);

} // namespace Mq::Editing::GotoProps
