// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandicons.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace Mq::App {

namespace {

struct IconInfo
{
    const char *theme;
    const char *glyph; // our own picture's text, drawn on a tile
    QRgb tile;
};

const QHash<QString, IconInfo> &icons()
{
    static const QHash<QString, IconInfo> table = {
        {QStringLiteral("ToolbarOpenButton"), {"document-open", "\xe2\x96\xad", 0x3b6eb4}},
        {QStringLiteral("ToolbarSaveButton"), {"document-save", "\xe2\x96\xa3", 0x3b6eb4}},
        {QStringLiteral("EditUndoButton"), {"edit-undo", "\xe2\x86\xb6", 0x5a5a5a}},
        {QStringLiteral("EditRedoButton"), {"edit-redo", "\xe2\x86\xb7", 0x5a5a5a}},
        {QStringLiteral("EditCutButton"), {"edit-cut", "\xe2\x9c\x82", 0x5a5a5a}},
        {QStringLiteral("EditCopyButton"), {"edit-copy", "\xe2\xa7\x89", 0x5a5a5a}},
        {QStringLiteral("EditPasteButton"), {"edit-paste", "\xe2\x8e\x98", 0x5a5a5a}},
        {QStringLiteral("EditDeleteRangeButton"), {"edit-delete", "\xe2\x9c\x95", 0xb43b3b}},
        {QStringLiteral("FormatToggleItalicButton"), {"format-text-italic", "I", 0x2f7d4f}},
        {QStringLiteral("FormatToggleJustificationButton"),
         {"format-justify-center", "\xe2\x89\xa1", 0x2f7d4f}},
        {QStringLiteral("FormatSpellcheckButton"), {"tools-check-spelling", "abc", 0x7d5a2f}},
        {QStringLiteral("FormatGlobalcheckButton"),
         {"dialog-information", "\xe2\x9c\x93", 0x7d5a2f}},
        {QStringLiteral("DisplayModeButton"), {"video-display", "\xe2\x96\xb6", 0x202020}},
        {QStringLiteral("WordModeButton"), {"accessories-text-editor", "W", 0x202020}},
        {QStringLiteral("VideoPlayButton"), {"media-playback-start", "\xe2\x96\xb6", 0x202020}},
        {QStringLiteral("VideoStopButton"), {"media-playback-stop", "\xe2\x96\xa0", 0x202020}},
        {QStringLiteral("VideoFastRewindButton"),
         {"media-seek-backward", "\xe2\x97\x80\xe2\x97\x80", 0x202020}},
        {QStringLiteral("VideoFastForwardButton"),
         {"media-seek-forward", "\xe2\x96\xb6\xe2\x96\xb6", 0x202020}},
        {QStringLiteral("VideoRecordButton"), {"media-record", "\xe2\x97\x8f", 0xb43b3b}},
        {QStringLiteral("VideoLiveButton"), {"camera-video", "L", 0x202020}},
        {QStringLiteral("VideoVideoManagerButton"), {"folder-videos", "\xe2\x96\xa4", 0x202020}},
        {QStringLiteral("ColorSelectionFontButton"), {"format-text-color", "A", 0xb43b3b}},
        {QStringLiteral("FormatColorApplyToSubtitleButton"),
         {"format-fill-color", "A\xe2\x96\x88", 0xb43b3b}},
        {QStringLiteral("FormatColorRemoveColorTagButton"),
         {"edit-clear", "A\xe2\x9c\x95", 0x5a5a5a}},
    };
    return table;
}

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

QString CommandIconName(const QString &command)
{
    const auto it = icons().constFind(command);
    return it == icons().constEnd() ? QString() : QString::fromLatin1(it->theme);
}

QIcon FallbackCommandIcon(const QString &command)
{
    const auto it = icons().constFind(command);
    if (it == icons().constEnd())
        return {};
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pix(size, size);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(it->tile));
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font = p.font();
        const QString glyph = QString::fromUtf8(it->glyph);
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

QIcon CommandIcon(const QString &command)
{
    const QString name = CommandIconName(command);
    if (name.isEmpty())
        return {};
    themeSet();
    return QIcon::fromTheme(name, FallbackCommandIcon(command));
}

} // namespace Mq::App
