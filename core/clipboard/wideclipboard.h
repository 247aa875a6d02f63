// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide Unicode clipboard used for range copy, cut and paste and the character map.
// Text always goes to the clipboard as Unicode, so non-Latin subtitles never turn into "?".
// Thread: the GUI thread, with a QGuiApplication running (without one, reads give empty text and
// writes do nothing).
#pragma once

#include <QByteArray>
#include <QString>

namespace Mq::Core {

class TWideClipBoard final
{
public:
    // An empty value leaves the clipboard as it is.
    void SetAsText(const QString &value);
    // The clipboard's text; empty when it holds none.
    void GetAsText(QString &value) const;
    // The text with data of the program's own in a private format beside it, which only this
    // program reads; other programs see the text alone. An empty value leaves the clipboard as it
    // is.
    void SetAsTextWithData(const QString &value, const QString &format, const QByteArray &data);
    // The data in format; empty when the clipboard holds none (text put there by another program,
    // or by SetAsText since).
    QByteArray GetData(const QString &format) const;
};

// The one instance, made on first use; it lives until the program ends.
TWideClipBoard &WideClipboard();

} // namespace Mq::Core
