// SPDX-License-Identifier: GPL-3.0-or-later
#include "rangecopy.h"

#include "rangetext.h"

#include <core/memmanager.h>

namespace Mq::Editing::RangeText {

const QString CopyRangeError = QStringLiteral("Error in copyrange");

std::optional<Range> CheckCopyRange(const QString &from, const QString &to, int count)
{
    bool fromOk = false, toOk = false;
    const int f = from.trimmed().toInt(&fromOk);
    const int t = to.trimmed().toInt(&toOk);
    if (!fromOk || !toOk || f < 0 || t < f || t > count - 1)
        return std::nullopt;
    return Range{f, t};
}

QString CopyRange(const Core::TMemManager &document, Range range, bool withTimeCodes)
{
    return BuildRangeText(document, range.from, range.to, withTimeCodes);
}

QString CutRange(Core::TMemManager &document, Range range, bool withTimeCodes)
{
    const QString text = BuildRangeText(document, range.from, range.to, withTimeCodes);
    const bool whole = range.from == 0 && range.to == document.Count() - 1;
    const int first = whole ? 1 : range.from;
    if (first <= range.to) {
        document.PushRangeUndo(first, range.to, Core::urDeleted);
        RemoveRecords(document, first, range.to);
    }
    if (whole) {
        const Core::MQText empty = Core::InitMQText();
        document.PushUndo(empty, 0, Core::ukGeneral);
        document.Put(0, empty);
        document.SetCurrent(0);
    } else if (document.GetCurrent() > document.Count() - 1) {
        document.SetCurrent(document.Count() - 1);
    }
    return text;
}

} // namespace Mq::Editing::RangeText
