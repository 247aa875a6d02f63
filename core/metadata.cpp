// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata.h"

namespace Mq::Core {

std::function<QDateTime()> &MetaData::Clock()
{
    // A function-local static made on first call; a replacement set by a test is used by every
    // later Clear.
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

MetaData::MetaData()
{
    Clear();
}

void MetaData::Clear()
{
    // Lists every QString field; a text field added to the struct must be added here too, or Clear
    // leaves it unchanged.
    for (QString *text :
         {&Title, &OriginalTitle, &Episode, &OriginalEpisode, &EditorName, &EditorContactDetails,
          &TranslatorName, &TranslatorContactDetails, &PublisherName, &Language, &LanguageCode,
          &Comment, &ReferenceCode, &FileName, &VideoPath, &Profile})
        text->clear();
    SubtitleCount = -1;
    StartTimeCode = -1;
    RevisionNumber = 1;
    // Date takes part in operator==, so two cleared objects compare equal only when the clock gave
    // both the same time.
    Date = Clock()();
}

void MetaData::AssignTo(MetaData &target) const
{
    target = *this;
}

} // namespace Mq::Core
