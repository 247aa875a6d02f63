// SPDX-License-Identifier: GPL-3.0-or-later
// The document's metadata. A document and its clones share one object (std::shared_ptr).
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

namespace Mq::Core {

struct MetaData
{
    QString Title;
    QString OriginalTitle;
    QString Episode;
    QString OriginalEpisode;
    QString EditorName;
    QString EditorContactDetails;
    QString TranslatorName;
    QString TranslatorContactDetails;
    QString PublisherName;
    QString Language;
    QString LanguageCode;
    int32_t SubtitleCount = -1;
    QDateTime Date;
    QString Comment;
    int32_t StartTimeCode = -1; // milliseconds
    int32_t RevisionNumber = 1;
    QString ReferenceCode;
    QString FileName; // the subtitle file the document was opened from or is saved as
    QString VideoPath;
    QString Profile;

    MetaData(); // a new object is cleared
    // Every text empty, the date now, counts and start time -1, revision 1.
    void Clear();
    void AssignTo(MetaData &target) const;

    bool operator==(const MetaData &) const = default;

    // The clock that Clear reads; tests may replace it (main thread only).
    static std::function<QDateTime()> &Clock();
};

} // namespace Mq::Core
