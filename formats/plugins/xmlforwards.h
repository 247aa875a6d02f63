// SPDX-License-Identifier: GPL-3.0-or-later
// libxml2 and libxslt are loaded when a plug-in first takes an XML utility (xmlforwards.cpp,
// xsltforwards.cpp), not when the program starts.
#pragma once

#include <core/latelibrary.h>

namespace Mq::Formats::Plugins {

// libxml2 and libxslt, each with every function the XML utility calls.
MQ_LATE_ACCESSOR Core::LateLibrary &XmlLibrary();
MQ_LATE_ACCESSOR Core::LateLibrary &XsltLibrary();

// Loads both: ask before any XML work of a plug-in. Fails with what is missing.
MQ_LATE_ACCESSOR Core::Result<void> LoadXmlLibraries();

} // namespace Mq::Formats::Plugins
