// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandicons.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QThreadPool>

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

// Some themes have an icon at one big size only (a device at 512 pixels), which Qt decodes whole
// to draw it at tool-bar size: the longest step of the window's first paint. Such a picture is
// read on another thread while the window is built and its file read, and handed to the pixmap
// cache under the name QPixmap::load looks for, so the first paint scales the same picture
// without decoding it. Should the file or the name not be the ones Qt uses, Qt reads it itself
// as before: what is drawn is the same either way.
constexpr int BigPictureSide = 128;

// The theme's file for the icon at that size, when there is exactly one.
QString bigPictureFile(const QString &name, int side)
{
    QString found;
    const QString sizeDir = QStringLiteral("%1/%2x%2").arg(QIcon::themeName()).arg(side);
    for (const QString &root : QIcon::themeSearchPaths()) {
        const QDir dir(root + QLatin1Char('/') + sizeDir);
        for (const QString &context : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QFileInfo file(
                dir.filePath(context + QLatin1Char('/') + name + QStringLiteral(".png")));
            if (!file.isFile())
                continue;
            if (!found.isEmpty())
                return {};
            found = file.absoluteFilePath();
        }
    }
    return found;
}

// QPixmap::load's cache name for a file it reads.
template <typename T> QString hexBytes(T value)
{
    static const char digits[] = "0123456789abcdef";
    QString out;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        out += QLatin1Char(digits[bytes[i] & 0xf]);
        out += QLatin1Char(digits[bytes[i] >> 4]);
    }
    return out;
}

QString loadCacheKey(const QFileInfo &file)
{
    return QStringLiteral("qt_pixmap") + file.absoluteFilePath() +
           hexBytes(uint(file.lastModified().toSecsSinceEpoch())) + hexBytes(quint64(file.size())) +
           hexBytes(uint(0)); // a pixmap, not a bitmap
}

void readBigPictureAhead(const QIcon &icon, const QString &name)
{
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.size() != 1 || sizes.front().width() < BigPictureSide ||
        sizes.front().width() != sizes.front().height())
        return;
    const QString path = bigPictureFile(name, sizes.front().width());
    static QSet<QString> started;
    if (path.isEmpty() || started.contains(path))
        return;
    started.insert(path);
    QThreadPool::globalInstance()->start([path] {
        QImage image = QImageReader(path).read();
        if (image.isNull())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [path, image = std::move(image)] {
                const QFileInfo file(path);
                QPixmap cached;
                const QString key = loadCacheKey(file);
                if (!QPixmapCache::find(key, &cached))
                    QPixmapCache::insert(key, QPixmap::fromImage(image));
            },
            Qt::QueuedConnection);
    });
}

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
    const QString name = QString::fromLatin1(info.theme);
    QIcon icon = QIcon::fromTheme(name, FallbackCommandIcon(info));
    readBigPictureAhead(icon, name);
    return icon;
}

} // namespace Mq::App
