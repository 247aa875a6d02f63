// SPDX-License-Identifier: GPL-3.0-or-later
#include "philipsdvd.h"

#include "streamzip.h"
#include "tiffpicture.h"

#include <core/atomicfile.h>
#include <core/memmanager.h>
#include <core/textdraw/paintertextcanvas.h>
#include <core/textdraw/taggeddraw.h>
#include <core/timecode.h>
#include <formats/common/atomicfile.h>

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Mq::Formats::Dvd {

namespace {

// Tag colours, and "<" ">" as italics; the text as it is, never the editor's display spacing.
constexpr uint8_t PictureFlags =
    Core::TextFlag::NoTagMarkers | Core::TextFlag::ItalicMarkers | Core::TextFlag::NoDisplaySpacing;
// Script lines end with a carriage return alone.
constexpr char EndOfLine = '\r';

// The index of the first non-empty row, or -1 when every row is empty.
int firstTextRow(const Core::MQText &text)
{
    for (int row = 0; row < Core::MaxLines; ++row)
        if (!text.Lines[size_t(row)].isEmpty())
            return row;
    return -1;
}

// The subtitle's alignment is read from the last row's entry; e.g. a 200-pixel picture centred
// lands at 359 - 100 = 259, right-aligned at 719 - 200 = 519, otherwise at 70.
int positionX(const Core::MQText &text, int width)
{
    switch (text.Alignment[Core::MaxLines - 1]) {
    case Core::subCenter:
        return 359 - width / 2;
    case Core::subRight:
        return 719 - width;
    default:
        return 70;
    }
}

QString subtitleName(int index)
{
    return QStringLiteral("Subtitle %1").arg(index);
}

} // namespace

QFont PictureFont(const QString &family)
{
    QFont font(family);
    font.setBold(true);
    font.setPointSize(22);
    // Without antialiasing the glyphs come out in only the pen colour, with no grey edges.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

SubtitlePicture RenderSubtitleBitmap(const Core::MQText &text, const QFont &font)
{
    SubtitlePicture picture;
    const int first = firstTextRow(text);
    if (first < 0)
        return picture;
    // The picture starts at its first text row, 36 pixels per row below 60; e.g. text from row 2
    // gives y 60 + 72 = 132.
    picture.y = 60 + 36 * first;

    // Measured on an image like the picture, so that points turn into the same pixels.
    int width = 0;
    int rowHeight = 0;
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        painter.setFont(font);
        Core::PainterTextCanvas canvas(painter);
        for (int row = first; row < Core::MaxLines; ++row)
            if (!text.Lines[size_t(row)].isEmpty())
                width = std::max(
                    width, Core::WideTextWidth(text.Lines[size_t(row)], PictureFlags, &canvas));
        rowHeight = canvas.lineSpacing();
    }
    picture.x = positionX(text, width);
    // Every row from the first text row down, empty ones included, gets one band of the line
    // spacing, so the rows keep their places.
    const int height = rowHeight * (Core::MaxLines - first);
    // A width of 0 means the lines hold only tag markers; the caller sees the null image and
    // warns.
    if (width <= 0 || height <= 0)
        return picture;

    picture.image = QImage(width, height, QImage::Format_RGB32);
    // White on black with antialiasing off, so the picture holds just two colours.
    picture.image.fill(Qt::black);
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::white);
    Core::PainterTextCanvas canvas(painter);
    int y = 0;
    for (int row = first; row < Core::MaxLines; ++row) {
        Core::DrawTaggedText(0, y, text.Lines[size_t(row)], QRect(), PictureFlags, &canvas,
                             text.Tags);
        // y advances for empty rows too, keeping later rows at their own band.
        y += rowHeight;
    }
    return picture;
}

QString PictureName(int number)
{
    // Padded to four digits: 7 gives "phil0007.tif"; numbers above 9999 just grow longer.
    return QStringLiteral("phil%1.tif").arg(number, 4, 10, QLatin1Char('0'));
}

QByteArray BuildPhilipsScript(const QString &fileName, const Core::TMemManager &document,
                              const QDate &date, const QString &producerAddress, int pictures)
{
    // The cues come from the first and last entries in document order, whether or not they have
    // text.
    const int count = document.Count();
    const QString firstIn =
        count > 0 ? Core::MilisecToString(document.At(0).InCue) : Core::EmptyTimeCode;
    const QString lastOut =
        count > 0 ? Core::MilisecToString(document.At(count - 1).OutCue) : Core::EmptyTimeCode;
    const QStringList lines{
        QStringLiteral("# DVD Subtitle file ") +
            QLocale::system().toString(date, QLocale::ShortFormat),
        QStringLiteral("# Produced by Marrowquill Subtitle Editor"),
        QStringLiteral("# ") + producerAddress,
        QStringLiteral("#"),
        QStringLiteral("# Filename:           ") + fileName,
        QStringLiteral("# Language:           07 Danish"),
        QStringLiteral("# Subtitles:          ") + QString::number(pictures < 0 ? count : pictures),
        QStringLiteral("#"),
        QStringLiteral("# Timecode First in-cue:        ") + firstIn,
        QStringLiteral("# Timecode Last out-cue:        ") + lastOut,
        QString(),
        QStringLiteral("[HEADER]"),
        QStringLiteral("Framerate           PAL"),
        QStringLiteral("Dropframe           NO"),
        QStringLiteral("Color               (0 1 2 3)"),
        QStringLiteral("Contrast            (0 15 15 15)"),
        QStringLiteral("[LIST]"),
    };
    QByteArray script;
    for (const QString &line : lines)
        script += line.toLatin1() + EndOfLine;
    return script;
}

bool ExportPhilipsDVD(const QString &fileName, const Core::TMemManager &document,
                      const PhilipsDvdOptions &options, FormatOperation &op)
{
    // A tolerance rather than an exact compare, since the rate is a floating-point value.
    if (std::abs(Core::GetFrameRate() - 25.0) > 1e-9)
        op.warn(QStringLiteral("The script says PAL (25 frames per second), but the time codes "
                               "are at %1 frames per second.")
                    .arg(Core::GetFrameRate()));
    // An invalid date in the options means today.
    const QDate date = options.date.isValid() ? options.date : QDate::currentDate();
    // The list comes first: the header counts the pictures it names (a subtitle that draws
    // nothing gets none).
    QByteArray list;
    const QFont font = PictureFont(options.fontFamily);
    // Written as it is made, into a temporary file that replaces fileName only at the end.
    Core::AtomicFileWriter file(fileName);
    bool writeFailed = false;
    // Each chunk StreamZip produces goes straight to the file; writeFailed remembers a failed
    // write so zipFailed can tell a file failure from an archive failure.
    StreamZip zip([&](const char *data, qsizetype size) {
        writeFailed = !file.write(data, size);
        return !writeFailed;
    });
    // The file's own reason (a full disk, a read-only file) rather than the archive's.
    auto zipFailed = [&](const QString &why) {
        // On a failed write CommitFile is asked for the file's outcome, which goes to op with the
        // file's own error.
        if (writeFailed)
            op.succeeded(CommitFile(file, fileName));
        else
            op.warn(why);
        op.progress(0);
        return false;
    };
    const int count = document.Count();
    int number = 0;
    for (int i = 0; i < count; ++i) {
        // Returning here never reaches CommitFile, so fileName is left as it was.
        if (!op.progressOf(i + 1, count)) {
            op.warn(QStringLiteral("The export was stopped: nothing was written."));
            return false;
        }
        // Subtitles without text get no picture and take no number, keeping the picture numbers
        // consecutive.
        if (!document.HasText(i))
            continue;
        const Core::MQText &text = document.At(i);
        const SubtitlePicture picture = RenderSubtitleBitmap(text, font);
        if (picture.image.isNull()) {
            op.warn(subtitleName(i) + QStringLiteral(" draws nothing (it holds only tag "
                                                     "markers); it gets no picture."));
            continue;
        }
        // Numbered only when a picture is made; e.g. subtitles 0 and 2 drawn with 1 empty give
        // phil0001 and phil0002.
        const QString name = PictureName(++number);
        const Core::Result<QByteArray> tiff = BitmapToTiff(picture.image);
        if (!tiff) {
            op.warn(name + QStringLiteral(": ") + tiff.error());
            op.progress(0);
            return false;
        }
        if (auto added = zip.add(name, tiff.value()); !added)
            return zipFailed(added.error());
        const int width = picture.image.width();
        int x = picture.x;
        if (x < 0 || x + width > FrameWidth) {
            // Clamped into the frame, or to 0 when wider than it; e.g. a centred 800-pixel picture
            // has x 359 - 400 = -41 and is placed at 0.
            x = std::max(0, std::min(x, FrameWidth - width));
            op.warn(subtitleName(i) + QStringLiteral(" is %1 pixels wide and does not fit on the "
                                                     "%2-pixel frame; it is placed at x %3.")
                                          .arg(width)
                                          .arg(FrameWidth)
                                          .arg(x));
        }
        // A negative cue counts as missing.
        if (text.InCue < 0 || text.OutCue < 0)
            op.warn(subtitleName(i) + QStringLiteral(" has no in or out cue; the script says "
                                                     "%1 for it.")
                                          .arg(Core::EmptyTimeCode));
        // One list line per picture: name, in cue, out cue, width, height, x and y, separated by
        // spaces.
        const QStringList fields{name,
                                 Core::MilisecToString(text.InCue),
                                 Core::MilisecToString(text.OutCue),
                                 QString::number(width),
                                 QString::number(picture.image.height()),
                                 QString::number(x),
                                 QString::number(picture.y)};
        list += fields.join(QLatin1Char(' ')).toLatin1() + EndOfLine;
    }
    if (number == 0)
        op.warn(QStringLiteral("No subtitle has text: the archive holds only the script."));
    // Built after the loop so the header's count is the number of pictures actually written; the
    // picture lines follow its [LIST] line.
    const QByteArray script =
        BuildPhilipsScript(fileName, document, date, options.producerAddress, number) + list;
    // The script goes in last, as test.sub, after every picture.
    auto written = zip.add(QStringLiteral("test.sub"), script);
    // finish() runs only when the script was added; its result replaces written so one check
    // covers both steps.
    if (written)
        written = zip.finish();
    if (!written)
        return zipFailed(written.error());
    op.progress(0);
    // Only here does the written file replace fileName.
    return op.succeeded(CommitFile(file, fileName));
}

} // namespace Mq::Formats::Dvd
