// SPDX-License-Identifier: GPL-3.0-or-later
#include "editlist.h"

#include "safexml.h"

#include <formats/common/atomicfile.h>

#include <QStringList>
#include <QXmlStreamReader>

namespace Mq::Formats::Usf {

namespace {

// Edit lists larger than 16 MiB are not read at all.
constexpr qint64 MaxEditListSize = 16 * 1024 * 1024;

} // namespace

bool ReadEDLV(QByteArrayView data, QString &start, QString &stop)
{
    QXmlStreamReader xml(data.toByteArray());
    PrepareSafeReader(xml);
    // stack holds the open element names. Text is taken only from a start or stop element whose
    // parent is tc and which has at least one more element above tc. For example, e/c/tc/start
    // gives a stack of size 4 and counts, while tc/start gives size 2 and does not.
    QStringList stack;
    QStringList starts, stops;
    int values = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Reading stops at the first refused token. The error raised there makes the function
        // return false and leaves start and stop untouched.
        if (!CheckSafeToken(xml))
            break;
        if (token == QXmlStreamReader::StartElement) {
            stack.append(xml.qualifiedName().toString());
        } else if (token == QXmlStreamReader::EndElement) {
            stack.removeLast();
        } else if (token == QXmlStreamReader::Characters && stack.size() > 2 &&
                   stack[stack.size() - 2] == u"tc") {
            if (stack.last() == u"start") {
                starts.append(xml.text().toString());
                ++values;
            } else if (stack.last() == u"stop") {
                stops.append(xml.text().toString());
                ++values;
            }
        }
    }
    // values counts starts and stops together, so two starts and no stop qualify. In that case
    // starts.value(0) gives the first start and stops.value(0) gives an empty string.
    if (!xml.hasError() && values >= 2) {
        start = starts.value(0);
        stop = stops.value(0);
    }
    return !xml.hasError();
}

bool ReadEDLVFile(const QString &fileName, QString &start, QString &stop)
{
    const Core::Result<QByteArray> bytes = ReadWholeFile(fileName, MaxEditListSize);
    return bytes.ok() && ReadEDLV(bytes.value(), start, stop);
}

} // namespace Mq::Formats::Usf
