// SPDX-License-Identifier: GPL-3.0-or-later
#include "editlist.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

namespace Mq::Media {

bool ReadEditList(const QByteArray &xml, QString &start, QString &stop)
{
    QXmlStreamReader reader(xml);
    // This holds the qualified names of the open elements, outermost first, used as a stack.
    QStringList open;
    QStringList starts, stops;
    int collected = 0;
    // Text of one start/stop element, which the reader may deliver in several pieces.
    QString text;
    bool collecting = false;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // A document with any DTD is refused at once, before its content is read.
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
            open.append(reader.qualifiedName().toString());
            // Text is collected only for a start or stop element directly inside tc, where tc is
            // not the root. For example, <list><tc><start>.
            collecting =
                open.size() > 2 && open.at(open.size() - 2) == QLatin1String("tc") &&
                (open.last() == QLatin1String("start") || open.last() == QLatin1String("stop"));
            text.clear();
            break;
        case QXmlStreamReader::Characters:
            if (collecting)
                text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // An empty start or stop element is not counted. A child element ends collection for
            // its parent.
            if (collecting && !text.isEmpty()) {
                (open.last() == QLatin1String("start") ? starts : stops).append(text);
                ++collected;
            }
            collecting = false;
            text.clear();
            if (!open.isEmpty())
                open.removeLast();
            break;
        default:
            break;
        }
    }
    // For malformed XML the result is false and start and stop are left untouched.
    if (reader.hasError())
        return false;
    // The count covers both kinds together. Two start values and no stop give start the first
    // value and an empty stop.
    if (collected >= 2) {
        start = starts.value(0);
        stop = stops.value(0);
    }
    return true;
}

bool ReadEDLVFile(const QString &fileName, QString &start, QString &stop)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ReadEditList(file.readAll(), start, stop);
}

} // namespace Mq::Media
