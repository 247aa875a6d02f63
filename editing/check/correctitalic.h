// SPDX-License-Identifier: GPL-3.0-or-later
// Repairs the italic markers '<' and '>' of a record row by row, so every italic opened in a row
// is closed in it. GemTekst runs it each time the editor is stored. Pure functions; any thread.
#pragma once

#include <core/mqtext.h>

#include <QString>

namespace Mq::Editing::Check {

// One row: an italic opened while one is open is closed before the new '<' (and its blank); a
// '>' with none open gets its '<' after the previous '>' (and its blank) or at the row start; an
// italic open at the row end is closed there. Then adjacent markers ("<>", "><", "<<", ">>")
// become one blank, and so do "> <", "< <" and "> >" (the blank between is kept as the one blank,
// any other character between stays). Rows of any length are kept whole.
QString CorrectItalicRow(const QString &row);
// Every row of the record.
void CorrectItalic(Core::MQText &text);

} // namespace Mq::Editing::Check
