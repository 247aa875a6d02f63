// SPDX-License-Identifier: GPL-3.0-or-later
#include "safexml.h"

namespace Mq::Formats::Usf {

void PrepareSafeReader(QXmlStreamReader &reader)
{
    // With namespace processing off, prefixed names are kept as written; ReadEDLV compares
    // qualifiedName() against them.
    reader.setNamespaceProcessing(false);
    reader.setEntityExpansionLimit(MaxEntityExpansion);
}

bool CheckSafeToken(QXmlStreamReader &reader)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::DTD:
        // A DTD token lists the declared entities. The first one with a system id, public id or
        // notation name raises the error, and the loop stops there.
        for (const QXmlStreamEntityDeclaration &entity : reader.entityDeclarations()) {
            if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty() ||
                !entity.notationName().isEmpty()) {
                reader.raiseError(
                    QStringLiteral("External entity '%1' is not allowed").arg(entity.name()));
                break;
            }
        }
        break;
    // The reader reports an EntityReference for an entity it did not expand. Refusing it keeps
    // unexpanded references from reaching the caller as text.
    case QXmlStreamReader::EntityReference:
        reader.raiseError(
            QStringLiteral("Entity '%1' is not declared in the document").arg(reader.name()));
        break;
    default:
        break;
    }
    // This also returns false for an error the reader raised itself, such as malformed XML.
    return !reader.hasError();
}

} // namespace Mq::Formats::Usf
