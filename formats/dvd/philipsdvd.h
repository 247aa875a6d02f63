// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD subtitling export: a zip archive with one palettised TIFF picture per subtitle with text
// (white on black in the editor's font, bold, 22 points, tag colours and italics, no
// anti-aliasing, so the few colours the receiver's palette expects) and the script "test.sub"
// that lists each picture with its cues, size and place on a 720-pixel-wide PAL frame.
//
// Pictures need a QGuiApplication (fonts); main thread, like all drawing of tagged text.
#pragma once

#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QString>

namespace Mq::Core {
class TMemManager;
struct MQText;
} // namespace Mq::Core

namespace Mq::Formats::Dvd {

// The web address on the script's third comment line.
inline const QString ProducerAddress = QStringLiteral("https://marrowquill.org");

constexpr int FrameWidth = 720;

struct SubtitlePicture
{
    QImage image; // null when the subtitle draws nothing (no text, or tag markers only)
    int x = 0;    // place on the frame
    int y = 0;
};

// The editor font's family, bold, 22 points, drawn without anti-aliasing.
QFont PictureFont(const QString &family);

// The picture of one subtitle: as wide as its widest line, as high as the rows from its first
// non-empty one to the bottom, each row drawn at x 0 below the one before. x from the bottom
// row's justification (centred 359 - width / 2, right 719 - width, anything else 70); y is 60
// plus 36 for each empty row above the text.
SubtitlePicture RenderSubtitleBitmap(const Core::MQText &text, const QFont &font);

// "phil" and the number with at least four digits, ".tif".
QString PictureName(int number);

// The script's header (its first 17 lines), each line ended by a lone CR, in Latin-1. Its
// subtitle count is pictures, the number of pictures the list names (-1: every subtitle).
QByteArray BuildPhilipsScript(const QString &fileName, const Core::TMemManager &document,
                              const QDate &date, const QString &producerAddress = ProducerAddress,
                              int pictures = -1);

struct PhilipsDvdOptions
{
    QString fontFamily; // the editor font's family
    QDate date;         // of the script's first line; null: today
    QString producerAddress = ProducerAddress;
};

// Writes the archive fileName from document, replacing the file only once the whole archive is
// made (a failure leaves an earlier export in place). The progress goes through op; so do the
// warnings: subtitles with an unset cue, pictures that do not fit on the frame (moved into it as
// far as they can), subtitles that draw nothing (no picture), a frame rate other than the
// script's PAL. False with the reason among the warnings when nothing was written; a cancel seen
// at a progress report stops it so.
bool ExportPhilipsDVD(const QString &fileName, const Core::TMemManager &document,
                      const PhilipsDvdOptions &options, FormatOperation &op);

} // namespace Mq::Formats::Dvd
