// SPDX-License-Identifier: GPL-3.0-or-later
#include "wideclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Mq::Core {

void TWideClipBoard::SetAsText(const QString &value)
{
    // Without a QGuiApplication there is no clipboard to reach, so the call does nothing, as the
    // header promises.
    if (value.isEmpty() || !qGuiApp)
        return;
    // Qt offers the text as UTF-8 and in the legacy 8-bit forms to other programs by itself.
    QGuiApplication::clipboard()->setText(value, QClipboard::Clipboard);
}

void TWideClipBoard::GetAsText(QString &value) const
{
    value = qGuiApp ? QGuiApplication::clipboard()->text(QClipboard::Clipboard) : QString();
}

void TWideClipBoard::SetAsTextWithData(const QString &value, const QString &format,
                                       const QByteArray &data)
{
    if (value.isEmpty() || !qGuiApp)
        return;
    // setMimeData takes ownership of this object, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setText(value);
    mime->setData(format, data);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

QByteArray TWideClipBoard::GetData(const QString &format) const
{
    if (!qGuiApp)
        return {};
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // mimeData() may be null, and a missing format yields an empty array instead of another
    // format's bytes.
    return mime && mime->hasFormat(format) ? mime->data(format) : QByteArray();
}

TWideClipBoard &WideClipboard()
{
    // A function-local static is made on the first call, and its initialisation is thread-safe.
    static TWideClipBoard clipboard;
    return clipboard;
}

} // namespace Mq::Core
