// SPDX-License-Identifier: GPL-3.0-or-later
// The clip's ".edlv" edit list: any XML document in which "start" and "stop" elements under a "tc"
// element, nested three or more deep, give the clip's start and stop time codes as text.
// Documents with a DTD are refused: an edit list needs none, and entity expansion is a way to make
// a small file cost a lot. Pure functions, any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace Mq::Media {

// True when the XML is well formed. start and stop receive the first value of each kind (empty
// when that kind is missing) only when at least two values were found; else they are untouched.
bool ReadEditList(const QByteArray &xml, QString &start, QString &stop);
// The same from a file; false when it cannot be read.
bool ReadEDLVFile(const QString &fileName, QString &start, QString &stop);

} // namespace Mq::Media
