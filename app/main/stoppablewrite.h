// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <formats/common/formatoperation.h>

#include <QString>

#include <functional>

namespace Mq::App {

// Runs a write that can stop without leaving a broken file (it replaces its file only at its end)
// under the shared progress window with Stop, above every other window and the only one taking
// input meanwhile (a second Ok of the window underneath would start another write). Within a run
// that shows a progress window of its own (the batch), the window goes below that one and leaves
// it its input, so the run's Stop stays in reach. The write reports to its own operation, whose
// progress also moves the main window's bar; its warnings are handed on to op, and so is a Stop
// (op is then cancelled).
bool RunStoppable(const QString &caption, Formats::FormatOperation &op,
                  Formats::FormatPrompter *prompter,
                  const std::function<bool(Formats::FormatOperation &)> &write);

} // namespace Mq::App
