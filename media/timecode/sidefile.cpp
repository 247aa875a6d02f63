// SPDX-License-Identifier: GPL-3.0-or-later
#include "sidefile.h"

#include <core/timecode.h>

#include <cmath>

namespace Mq::Media {

namespace {

const QByteArray Separator = QByteArrayLiteral(", ");
const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// The field is trimmed, so blanks around a field in the ", " layout are accepted. An empty or
// non-numeric field gives false.
bool toInt64(const QByteArray &field, int64_t &value)
{
    bool ok = false;
    value = field.trimmed().toLongLong(&ok);
    return ok;
}

// A side file saved again by a text editor may have gained a byte-order mark, and a hand edit
// blanks, before its "$FPS" line: neither makes it another kind of file.
QByteArray withoutLead(const QByteArray &line)
{
    QByteArray rest = line.startsWith("\xEF\xBB\xBF") ? line.mid(3) : line;
    qsizetype i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    return rest.mid(i);
}

} // namespace

QByteArray FormatSideFile(const std::vector<TimeCodeSync> &entries, double fps)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(entries.size()) * 48 + 64);
    // The rate is written with three decimals; for example, 25 gives "$FPS 25.000".
    out += "$FPS " + QByteArray::number(fps, 'f', 3) + LineEnd;
    for (const TimeCodeSync &e : entries) {
        out += Core::MilisecToString(e.timeCode).toLatin1();
        out += Separator + QByteArray::number(static_cast<qlonglong>(e.mediaTime));
        out += Separator + QByteArray::number(static_cast<qlonglong>(e.captureClock));
        // The flag is written as its unsigned 16-bit value, so -1 becomes 65535. ParseSideFile
        // turns it back through uint16_t into int16_t.
        out += Separator + QByteArray::number(static_cast<uint16_t>(e.flag));
        out += Separator + QByteArray::number(e.difference);
        out += LineEnd;
    }
    // The closing line has no comma, so ParseSideFile skips it.
    out += "Errors in timecode: 0" + LineEnd;
    return out;
}

bool ParseSideFile(const QByteArray &text, std::vector<TimeCodeSync> &entries, double &fps,
                   QStringList &warnings, int &badLine)
{
    entries.clear();
    badLine = 0;
    // Time codes after a "$FPS" line are read at its rate; the program's rate is left alone.
    double readRate = Core::GetFrameRate();
    int lineNo = 0;
    qsizetype pos = 0;
    // Lines are split on LF and a trailing CR is dropped, so CR LF and LF files both parse. A
    // final line without a line end is still read.
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);

        const qsizetype c1 = line.indexOf(',');
        // A line without a comma is never an entry; only a "$FPS" line among them is used.
        if (c1 < 0) {
            if (line.contains("$FPS")) {
                bool ok = false;
                // The rate follows the mark wherever the mark stands in the line.
                const QByteArray value = line.mid(line.indexOf("$FPS") + 4).trimmed();
                const double rate = value.toDouble(&ok);
                if (ok && std::isfinite(rate) && rate >= MinSideFileRate &&
                    rate <= MaxSideFileRate) {
                    fps = rate;
                    readRate = rate;
                } else {
                    warnings.append(QStringLiteral("Line %1: frame rate \"%2\" ignored.")
                                        .arg(lineNo)
                                        .arg(QString::fromLatin1(value.left(40))));
                }
            }
            continue;
        }

        TimeCodeSync e;
        // The text before the first comma is read at the current rate, which is either the
        // program's or that of the latest valid "$FPS" line.
        e.timeCode = Core::StringToMilisecAt(QString::fromLatin1(line.left(c1)), readRate);
        // A field counts only when the comma that ends it is there.
        const qsizetype c2 = line.indexOf(',', c1 + 1);
        const qsizetype c3 = c2 < 0 ? -1 : line.indexOf(',', c2 + 1);
        int64_t value = 0;
        // For example, "00:00:01:00, 40" has no comma after 40, so its media time keeps the
        // default value. The difference field, the fifth, is never read.
        if (c2 >= 0) {
            if (!toInt64(line.mid(c1 + 1, c2 - c1 - 1), value)) {
                badLine = lineNo;
                return false;
            }
            e.mediaTime = value;
        }
        if (c3 >= 0) {
            if (!toInt64(line.mid(c2 + 1, c3 - c2 - 1), value)) {
                badLine = lineNo;
                return false;
            }
            e.captureClock = value;
            const qsizetype c4 = line.indexOf(',', c3 + 1);
            const QByteArray flag = c4 >= 0 ? line.mid(c3 + 1, c4 - c3 - 1) : line.mid(c3 + 1);
            // A flag is read when a comma follows it or when it is not empty. "tc, 1, 2," keeps
            // the default flag.
            if (c4 >= 0 || !flag.isEmpty()) {
                if (!toInt64(flag, value)) {
                    badLine = lineNo;
                    return false;
                }
                e.flag = static_cast<int16_t>(static_cast<uint16_t>(value));
            }
        }
        // On a false return, entries still hold the lines before badLine.
        entries.push_back(e);
    }
    return true;
}

bool LooksLikeSideFile(const QByteArray &head)
{
    // The space is part of the test, so "$FPSX" on the first line does not count.
    return withoutLead(head).startsWith("$FPS ");
}

} // namespace Mq::Media
