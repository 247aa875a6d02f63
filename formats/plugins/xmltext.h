// SPDX-License-Identifier: GPL-3.0-or-later
// libxml2's text (UTF-8, possibly null) as a QString.
#pragma once

#include <libxml/xmlstring.h>

#include <QString>

namespace Mq::Formats::Plugins {

inline QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

} // namespace Mq::Formats::Plugins
