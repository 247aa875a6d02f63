// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandicons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace Mq::App {

namespace {

bool themeSet()
{
    // Without a desktop session Qt names no theme; the freedesktop default theme serves when
    // it is installed.
    static const bool once = [] {
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
            for (const char *name : {"Adwaita", "breeze", "oxygen", "Tango"}) {
                if (QFileInfo::exists(QStringLiteral("/usr/share/icons/%1/index.theme")
                                          .arg(QString::fromLatin1(name)))) {
                    QIcon::setThemeName(QString::fromLatin1(name));
                    break;
                }
            }
        }
        return true;
    }();
    return once;
}

} // namespace

QIcon FallbackCommandIcon(const CommandIconInfo &info)
{
    if (!info.theme)
        return {};
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pix(size, size);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(info.tile));
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font = p.font();
        const QString glyph = QString::fromUtf8(info.glyph);
        font.setPixelSize(glyph.size() > 1 ? size * 5 / 12 : size * 2 / 3);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
        p.end();
        icon.addPixmap(pix);
    }
    return icon;
}

QIcon CommandIcon(const CommandIconInfo &info)
{
    if (!info.theme)
        return {};
    themeSet();
    return QIcon::fromTheme(QString::fromLatin1(info.theme), FallbackCommandIcon(info));
}

} // namespace Mq::App
