// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatecheck.h"

#include <QList>
#include <QRegularExpression>

namespace Mq::App::Update {

namespace {

// Bounds the characters copied out of each tag's text; longer values are cut.
constexpr qsizetype MaxValueChars = 200;

// The plain text between <tag> and </tag> (any case), trimmed and bounded; empty when absent.
QString tagValue(const QString &page, const QString &tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    // Only the first opening tag counts, and its closing tag is searched after it. A value without
    // its closing tag comes back empty.
    const qsizetype start = page.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = page.indexOf(close, from, Qt::CaseInsensitive);
    if (end < 0)
        return {};
    QString value;
    // Non-printable characters become spaces before simplified() trims and collapses runs. For
    // example, "The\tmakers" becomes "The makers". The cut happens before trimming, so leading
    // blanks use up part of the 200 characters.
    for (QChar c : page.mid(from, std::min(end - from, MaxValueChars)))
        value += c.isPrint() ? c : QChar(u' ');
    return value.simplified();
}

std::optional<QList<int>> versionParts(const QString &text)
{
    // One to four groups of one to five digits each keep every part within int. "999999" and
    // "1..2" fail.
    static const QRegularExpression form(QStringLiteral("^\\d{1,5}(\\.\\d{1,5}){0,3}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QList<int> parts;
    for (const QString &p : text.split(QLatin1Char('.')))
        parts << p.toInt();
    while (parts.size() < 4)
        parts << 0;
    return parts;
}

} // namespace

Core::Result<UpdateInfo> ParseInformationPage(const QString &page)
{
    UpdateInfo info;
    info.product = tagValue(page, QStringLiteral("mxProduct"));
    info.version = tagValue(page, QStringLiteral("mxVersion"));
    info.author = tagValue(page, QStringLiteral("mxAuthor"));
    info.email = tagValue(page, QStringLiteral("mxEmail"));
    // An absent tag and an empty one both arrive as empty text, so one error covers both.
    if (info.product.isEmpty() || info.version.isEmpty())
        return Core::Error{QStringLiteral("The update page names no product or no version.")};
    if (!versionParts(info.version))
        return Core::Error{QStringLiteral("The update page's version is not a version number.")};
    const QUrl download(tagValue(page, QStringLiteral("mxDownload")), QUrl::StrictMode);
    if (download.isValid() && download.scheme() == QLatin1String("https") &&
        !download.host().isEmpty())
        info.download = download;
    return info;
}

std::optional<int> CompareVersions(const QString &a, const QString &b)
{
    const auto x = versionParts(a), y = versionParts(b);
    if (!x || !y)
        return std::nullopt;
    // The first differing part decides, so 1.10 is newer than 1.9 because 10 > 9.
    for (int i = 0; i < 4; ++i)
        if ((*x)[i] != (*y)[i])
            return (*x)[i] < (*y)[i] ? -1 : 1;
    return 0;
}

bool WeeklyCheckDue(const QString &lastCheck, const QDate &today)
{
    const QDateTime last = QDateTime::fromString(lastCheck, Qt::ISODate);
    if (!last.isValid())
        return true;
    // daysTo counts calendar dates and ignores the time of day. A negative count means the stored
    // check lies after today.
    const qint64 days = last.date().daysTo(today);
    return days > 7 || days < 0;
}

QString CheckDateText(const QDateTime &when)
{
    // The literal T makes this readable by the Qt::ISODate parse in WeeklyCheckDue.
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace Mq::App::Update
