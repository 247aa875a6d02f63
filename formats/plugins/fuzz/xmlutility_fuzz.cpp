// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the XML a plug-in loads: into the object model (then saved and validated) and
// through the event parser. Unsafe documents end in a refusal, never in a fetch or a blow-up.
#include <formats/plugins/xmlutility.h>

#include <cstddef>
#include <cstdint>

using namespace Mq::Formats::Plugins;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        XmlUtilityObject model(nullptr, nullptr);
        if (model.LoadBytes(bytes, QStringLiteral("fuzz.xml"))) {
            model.Serialize();
            model.ValidateDocument();
        }
    } catch (const std::exception &) {
    }
    try {
        XmlParserObject parser;
        QStringList errors;
        qint64 events = 0;
        ParseXmlEvents(
            bytes, QStringLiteral("fuzz.xml"), parser,
            [&](XmlEvent, const QString &, const QString &) { return ++events < 100000; }, errors);
    } catch (const std::exception &) {
    }
    return 0;
}
