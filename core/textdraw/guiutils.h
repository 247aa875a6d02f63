// SPDX-License-Identifier: GPL-3.0-or-later
// The system helpers that need the GUI: the user-interface font, DPI scaling and font files.
// Main (GUI) thread only; a QGuiApplication must exist for the first two to see the screen.
#pragma once

#include <QString>

namespace Mq::Core {

// The desktop's general user-interface font: its family and point size; "MS Shell Dlg 2" and 8 when
// the platform gives none.
void GetUiFont(QString &name, int &height);
// Round(value × DPI / 96) with the primary screen's logical vertical DPI, read on the first call
// made while a screen exists; 96 (no scaling) before that.
int ScaleForDpi(int value);
// The full path of the font file of a face (family or full name, every "@" removed), looked up
// through fontconfig; empty when no installed font has that name.
QString GetFontFileName(const QString &faceName);

} // namespace Mq::Core
