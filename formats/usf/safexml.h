// SPDX-License-Identifier: GPL-3.0-or-later
// XML from files, read safely: nothing is fetched (the stream reader never opens other files or the
// network), a document that declares external entities or refers to undeclared ones is refused,
// and internal entity expansion is bounded. Any thread; the reader is the caller's.
#pragma once

#include <QXmlStreamReader>

namespace Mq::Formats::Usf {

// Characters one entity reference may expand to.
constexpr int MaxEntityExpansion = 4096;

// Call once before reading.
void PrepareSafeReader(QXmlStreamReader &reader);
// Call after every readNext(): raises an error on the reader for a DTD with external entities or an
// entity reference that was not expanded. Returns false once the reader has an error.
bool CheckSafeToken(QXmlStreamReader &reader);

} // namespace Mq::Formats::Usf
