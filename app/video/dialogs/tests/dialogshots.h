// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a dialog as a picture (name.png) into the folder MQ_DIALOG_SHOTS names; nothing when it
// is unset. Test code.
#pragma once

#include <QString>

class QWidget;

namespace Mq::App::Video::Testing {

void SaveShot(QWidget &widget, const QString &name);

} // namespace Mq::App::Video::Testing
