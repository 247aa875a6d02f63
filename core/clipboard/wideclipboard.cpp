// SPDX-License-Identifier: GPL-3.0-or-later
#include "wideclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Mq::Core {

void TWideClipBoard::SetAsText(const QString &value)
{
    if (value.isEmpty() || !qGuiApp)
        return;
    // Qt offers the text as UTF-8 and in the legacy 8-bit forms to other programs by itself.
    QGuiApplication::clipboard()->setText(value, QClipboard::Clipboard);
}

void TWideClipBoard::GetAsText(QString &value) const
{
    value = qGuiApp ? QGuiApplication::clipboard()->text(QClipboard::Clipboard) : QString();
}

TWideClipBoard &WideClipboard()
{
    static TWideClipBoard clipboard;
    return clipboard;
}

} // namespace Mq::Core
