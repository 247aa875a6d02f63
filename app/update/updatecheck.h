// SPDX-License-Identifier: GPL-3.0-or-later
// The update check's rules: the information page the update server offers (tags mxProduct,
// mxVersion, mxAuthor, mxEmail, mxDownload), the numeric version compare and the weekly schedule.
// The page is outside input: each value is bounded and plain text, and the download location is
// only ever an https address shown to the user; client file names and run parameters are never
// read, and nothing downloaded is ever run. Pure functions; any thread.
#pragma once

#include <core/result.h>

#include <QDate>
#include <QString>
#include <QUrl>

#include <optional>

namespace Mq::App::Update {

inline const QString DefaultInformationPage =
    QStringLiteral("https://marrowquill.org/update/marrowquill/webupdate.htm");
inline const QString LastCheckSetting = QStringLiteral("LastCheckForUpdate");

struct UpdateInfo
{
    QString product;
    QString version;
    QString author;
    QString email;
    QUrl download; // https only; empty when the page names none or an unsafe one
};

// Fails with the reason when the page lacks the product or the version or names a version that
// is not a number of up to four parts.
Core::Result<UpdateInfo> ParseInformationPage(const QString &page);

// "a.b.c.d" with one to four parts of digits: negative, zero or positive as a is older, the same
// or newer than b; nothing when either is not such a version.
std::optional<int> CompareVersions(const QString &a, const QString &b);

// The weekly check is due when the last one (as "LastCheckForUpdate" holds it) is more than seven
// calendar days before today, unreadable, or in the future (a clock set wrong once).
bool WeeklyCheckDue(const QString &lastCheck, const QDate &today);
// The value written after a check, and the default of a first run (today minus 8 days).
QString CheckDateText(const QDateTime &when);

} // namespace Mq::App::Update
