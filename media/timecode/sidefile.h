// SPDX-License-Identifier: GPL-3.0-or-later
// The ".txt" side file of a clip's time-code list, as text: CR LF lines, "$FPS 25.000" first, one
// "HH:MM:SS:FF, media time, capture clock, flag, difference" line per frame, and the closing
// "Errors in timecode: 0". Files made by earlier versions beside existing clips must keep loading,
// so the layout is fixed byte for byte. Pure functions, any thread.
#pragma once

#include <media/fileio/clipfilename.h>
#include <media/timecode/timecodesync.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace Mq::Media {

// Frame rates outside this range in a "$FPS" line are ignored with a warning: a zero or absurd
// rate would break every time conversion of the program.
inline constexpr double MinSideFileRate = 1.0;
inline constexpr double MaxSideFileRate = 300.0;

QByteArray FormatSideFile(const std::vector<TimeCodeSync> &entries, double fps);

// Parses side-file text. A valid "$FPS" line is handed out in fps and the time codes after it are
// read at that rate; the program's frame rate is not changed (whether to adopt the file's rate is
// the caller's question). A field that is not a number ends the parse: false, with the 1-based
// line in badLine. Differences are not read back.
bool ParseSideFile(const QByteArray &text, std::vector<TimeCodeSync> &entries, double &fps,
                   QStringList &warnings, int &badLine);

// True when the text's first line starts with "$FPS " (after a byte-order mark or blanks): only
// such a ".txt" may be replaced; any other may be a subtitle file of the same name.
bool LooksLikeSideFile(const QByteArray &head);

// The message for a side file that could not be written: the write-access text for EACCES, EPERM
// and EROFS, else the general one with the system's error text.
QString SideFileWriteFailureMessage(int errnoValue);

} // namespace Mq::Media
