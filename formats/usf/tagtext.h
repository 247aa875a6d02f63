// SPDX-License-Identifier: GPL-3.0-or-later
// Tag texts as the document keeps them ("font color=\"#FF0000\" back-color=\"#000000\"") and the
// XML elements they stand for. Pure functions; any thread.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace Mq::Formats::Usf {

struct TagElement
{
    QString name;
    QList<QPair<QString, QString>> attributes;
};

// The element a tag text stands for: a name, then name="value" or name='value' pairs. None when the
// name or an attribute name is not an XML name or the text does not have that form.
std::optional<TagElement> ParseTagText(const QString &tag);
// One attribute as a tag text holds it: double quotes, or single quotes when the value holds a
// double quote (a value holding both keeps double quotes and loses its own).
QString AttributeText(const QString &name, const QString &value);
bool IsXmlName(const QString &name);

} // namespace Mq::Formats::Usf
