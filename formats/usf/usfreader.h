// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the Universal Subtitle Format (".usf"), whole or its metadata only (the backup list).
// XML is read safely (safexml.h). Malformed times and numbers give warnings, never exceptions.
// The document and metadata are borrowed for the call; main thread.
#pragma once

#include <formats/common/formatoperation.h>

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

class QIODevice;

namespace Mq::Core {
class TMemManager;
struct MetaData;
} // namespace Mq::Core

namespace Mq::Formats::Usf {

// Files larger than this are refused.
constexpr qint64 MaxUsfFileSize = 256 * 1024 * 1024;

// Appends the subtitles read to document and fills meta (cleared first). A file is read in one pass
// as a stream; one that does not begin like XML is refused before anything else is read. On a parse
// error the operation's warnings say where, the subtitles read so far stay (with the one being
// read) and the result is false; XML whose root is not USFSubtitles is refused the same way. Text
// after the last br of a text element is a line of its own.
bool ReadUSF(QIODevice &input, Core::TMemManager &document, Core::MetaData &meta,
             FormatOperation &op);
bool ReadUSF(QByteArrayView data, Core::TMemManager &document, Core::MetaData &meta,
             FormatOperation &op);
bool ReadUSFFile(const QString &fileName, Core::TMemManager &document, Core::MetaData &meta,
                 FormatOperation &op);

// Reads up to the end of the metadata and stops. True only when the end of the metadata was
// reached; a parse error becomes a warning (the backup list must not raise message boxes).
bool ReadUSFHeader(QIODevice &input, Core::MetaData &meta, FormatOperation &op);
bool ReadUSFHeaderFile(const QString &fileName, Core::MetaData &meta, FormatOperation &op);

// Whether the first XmlSniffBytes bytes of a file (all of it when shorter) can begin an XML
// document: after an optional byte-order mark (UTF-8 or UTF-16, also UTF-16 without one) and
// blanks, the first character is '<'. A shorter file that is empty or blank counts as yes (the
// parser then says what it lacks).
constexpr qsizetype XmlSniffBytes = 512;
bool BeginsLikeXml(QByteArrayView head);

// "h:mm:ss.fff" with one or more hour digits, one or two for minutes and seconds and up to three
// for the fraction ("." or ","). False for anything else.
bool ParseClockTime(QStringView text, int32_t &ms);

} // namespace Mq::Formats::Usf
