// SPDX-License-Identifier: GPL-3.0-or-later
#include "gotoprops.h"

#include <core/timecode.h>

namespace Mq::Editing::GotoProps {

GotoOutcome ValidateGoto(const QString &entry, int highest)
{
    bool ok = false;
    // Trimming lets " 7 " parse as 7; an empty or non-numeric text makes toInt fail.
    const int value = entry.trimmed().toInt(&ok);
    // Not a number: no choice, and close is false so the dialog stays open.
    if (!ok)
        return {-1, false, QStringLiteral("Error must be a valid number")};
    // No limit: the value is returned as it is, with no lower bound either.
    if (highest < 0)
        return {value, true, {}};
    // A negative value becomes index 0, and the dialog still closes with the message.
    if (value < 0)
        return {0, true, QStringLiteral("Error value must be positive")};
    // For example highest 41 and entry 45 give 41 and "less than 42", that is highest + 1.
    if (value > highest)
        return {highest, true,
                QStringLiteral("Error value must be less than ") + QString::number(highest + 1)};
    return {value, true, {}};
}

int FindLanguage(const QList<LanguageItem> &languages, const QString &language, const QString &code,
                 int fallback)
{
    // An empty language returns the fallback even when code would match, e.g. language "" with
    // code "DAN" gives the fallback.
    if (language.isEmpty())
        return fallback;
    // The abbreviation names one locale; the English name is shared by a language's countries.
    for (int i = 0; i < languages.size(); ++i) {
        // An empty code is skipped, so it cannot match an entry whose abbreviation is empty.
        if (!code.isEmpty() && languages[i].abbreviation == code)
            return i;
    }
    for (int i = 0; i < languages.size(); ++i) {
        // An exact match on either name; the first such entry wins.
        if (languages[i].englishName == language || languages[i].localizedName == language)
            return i;
    }
    for (int i = 0; i < languages.size(); ++i) {
        // Empty English names are skipped because every string contains the empty string. "English
        // (Ireland)" contains "English", so it gives the first English entry.
        if (!languages[i].englishName.isEmpty() && language.contains(languages[i].englishName))
            return i;
    }
    return fallback;
}

PropertiesFields FieldsFromMetaData(const Core::MetaData &meta,
                                    const QList<LanguageItem> &languages, int preferencesSelection)
{
    PropertiesFields f;
    f.originalTitle = meta.OriginalTitle;
    f.originalEpisode = meta.OriginalEpisode;
    f.title = meta.Title;
    f.episode = meta.Episode;
    // The unset time code -1 becomes a text that StringToMilisec turns back into -1, as the tests
    // check.
    f.startTime = Core::MilisecToString(meta.StartTimeCode);
    f.revision = meta.RevisionNumber;
    f.referenceCode = meta.ReferenceCode;
    // When the metadata's language is empty or not in the list, the preferences' selection is
    // shown instead.
    f.language = FindLanguage(languages, meta.Language, meta.LanguageCode, preferencesSelection);
    f.translatorName = meta.TranslatorName;
    f.translatorContact = meta.TranslatorContactDetails;
    f.editorName = meta.EditorName;
    f.editorContact = meta.EditorContactDetails;
    f.publisherName = meta.PublisherName;
    QString comment = meta.Comment;
    // CR LF is first folded to LF so existing pairs do not become CR CR LF: "a\r\nb\nc" gives
    // "a\nb\nc", then "a\r\nb\r\nc".
    comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    f.comment = comment.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return f;
}

void FieldsToMetaData(const PropertiesFields &f, const QList<LanguageItem> &languages,
                      Core::MetaData &meta)
{
    meta.OriginalTitle = f.originalTitle;
    meta.OriginalEpisode = f.originalEpisode;
    meta.Title = f.title;
    meta.Episode = f.episode;
    meta.StartTimeCode = Core::StringToMilisec(f.startTime);
    meta.RevisionNumber = f.revision;
    meta.ReferenceCode = f.referenceCode;
    // An index outside the list, such as -1 for no selection, leaves the metadata's language and
    // code unchanged.
    if (f.language >= 0 && f.language < languages.size()) {
        meta.Language = languages[f.language].englishName;
        meta.LanguageCode = languages[f.language].abbreviation;
    }
    meta.TranslatorName = f.translatorName;
    meta.TranslatorContactDetails = f.translatorContact;
    meta.EditorName = f.editorName;
    meta.EditorContactDetails = f.editorContact;
    meta.PublisherName = f.publisherName;
    // The fields are const, so a copy is converted; CR LF goes back to LF, so a comment shown with
    // CR LF round-trips to the same text.
    meta.Comment = QString(f.comment).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace Mq::Editing::GotoProps
