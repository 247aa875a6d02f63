// SPDX-License-Identifier: GPL-3.0-or-later
#include "rangecopy.h"

#include "rangetext.h"

#include <core/memmanager.h>

#include <QDataStream>
#include <QIODevice>

namespace Mq::Editing::RangeText {

const QString CopyRangeError = QStringLiteral("Error in copyrange");
const QString RangeTagsFormat = QStringLiteral("application/x-marrowquill-range-tags");

namespace {

// ReadRangeTags rejects data whose leading version number differs from this one.
constexpr quint32 RangeTagsVersion = 1;

} // namespace

QByteArray RangeTags(const Core::TMemManager &document, Range range, const QString &text)
{
    // One tag list per subtitle, from first to last, matching the blocks in the range text.
    QList<QStringList> tags;
    for (int i = range.from; i <= range.to; ++i)
        tags.append(document.At(i).Tags);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The stream version is pinned to Qt 6.0 on both write and read, so the encoding of strings
    // and lists matches in both directions.
    out.setVersion(QDataStream::Qt_6_0);
    out << RangeTagsVersion << text << tags;
    return data;
}

std::optional<QList<QStringList>> ReadRangeTags(const QByteArray &data, const QString &text)
{
    if (data.isEmpty())
        return std::nullopt;
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    QString copied;
    QList<QStringList> tags;
    in >> version;
    if (in.status() != QDataStream::Ok || version != RangeTagsVersion)
        return std::nullopt;
    in >> copied >> tags;
    // Both a damaged stream and a text mismatch give none. If the clipboard text was replaced or
    // changed, tags made for the old text are never applied to it.
    if (in.status() != QDataStream::Ok || copied != text)
        return std::nullopt;
    return tags;
}

std::optional<Range> CheckCopyRange(const QString &from, const QString &to, int count)
{
    bool fromOk = false, toOk = false;
    const int f = from.trimmed().toInt(&fromOk);
    const int t = to.trimmed().toInt(&toOk);
    // Count 3 allows 0 <= from <= to <= 2. An empty document (count 0) rejects every pair, because
    // to >= from >= 0 is always above -1.
    if (!fromOk || !toOk || f < 0 || t < f || t > count - 1)
        return std::nullopt;
    return Range{f, t};
}

QString CopyRange(const Core::TMemManager &document, Range range, bool withTimeCodes)
{
    return BuildRangeText(document, range.from, range.to, withTimeCodes);
}

void DeleteSubtitles(Core::TMemManager &document, int from, int to)
{
    // Cutting 0..2 of 3 subtitles is the whole case. Subtitles 1..2 are removed, and subtitle 0 is
    // kept and emptied, so Count becomes 1.
    const bool whole = from == 0 && to == document.Count() - 1;
    const int first = whole ? 1 : from;
    // When the whole document is a single subtitle (0..0), first is 1 > to. Nothing is removed,
    // and only the emptying below is recorded.
    if (first <= to) {
        document.PushRangeUndo(first, to, Core::urDeleted);
        RemoveRecords(document, first, to);
    }
    if (whole) {
        // A range step is always recorded (a general one may not be), so the join below
        // never takes in an earlier, unrelated step.
        document.PushRangeUndo(0, 0, Core::urModified);
        // The two steps are joined only when a deletion step was pushed. A single Undo then
        // restores both the removed and the emptied subtitles.
        if (first <= to)
            document.JoinLastUndoSteps();
        // The emptied subtitle replaces subtitle 0 after its undo step has been taken.
        document.Put(0, Core::InitMQText());
        document.SetCurrent(0);
    } else if (document.GetCurrent() > document.Count() - 1) {
        document.SetCurrent(document.Count() - 1);
    }
}

QString CutRange(Core::TMemManager &document, Range range, bool withTimeCodes)
{
    // The text is built before deletion, while the indexes still point at the range's subtitles.
    const QString text = BuildRangeText(document, range.from, range.to, withTimeCodes);
    DeleteSubtitles(document, range.from, range.to);
    return text;
}

} // namespace Mq::Editing::RangeText
