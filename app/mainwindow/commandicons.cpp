// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandicons.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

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

// The glyph on its tile, size pixels square.
QPixmap paintGlyph(const CommandIconInfo &info, int size)
{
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
    return pix;
}

// Paints the glyph at the size asked for, when it is first asked for: a window shows a few of
// these, at one size, and most commands' icons are never drawn at all (or the theme's are).
class GlyphIconEngine final : public QIconEngine
{
public:
    explicit GlyphIconEngine(const CommandIconInfo &info) : m_info(info) {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const int side = actualSize(size, mode, state).width();
        if (side <= 0)
            return {};
        const quint64 key = (quint64(side) << 8) | quint64(mode);
        if (const auto found = m_pixmaps.constFind(key); found != m_pixmaps.cend())
            return *found;
        QPixmap pix = paintGlyph(m_info, side);
        if (mode != QIcon::Normal) {
            // Greyed and selected as the style draws any icon's.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pix = QApplication::style()->generatedIconPixmap(mode, pix, &option);
        }
        m_pixmaps.insert(key, pix);
        return pix;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap pix = pixmap(rect.size(), mode, state);
        painter->drawPixmap(QRect(rect.topLeft(), pix.size()), pix);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {24, 24}, {32, 32}};
    }
    QIconEngine *clone() const override { return new GlyphIconEngine(*this); }
    QString key() const override { return QStringLiteral("MarrowquillGlyph"); }

private:
    CommandIconInfo m_info;
    QHash<quint64, QPixmap> m_pixmaps;
};

} // namespace

QIcon FallbackCommandIcon(const CommandIconInfo &info)
{
    if (!info.theme)
        return {};
    return QIcon(new GlyphIconEngine(info));
}

QIcon CommandIcon(const CommandIconInfo &info)
{
    if (!info.theme)
        return {};
    themeSet();
    return QIcon::fromTheme(QString::fromLatin1(info.theme), FallbackCommandIcon(info));
}

} // namespace Mq::App
