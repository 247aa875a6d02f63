// SPDX-License-Identifier: GPL-3.0-or-later
// The controls both address pages place in their group box. Internal to the setup pages; the
// controls belong to the group box. Thread: GUI thread.
#pragma once

#include <QStringList>

class QComboBox;
class QGroupBox;

namespace Mq::Setup {
class RigwardenSession;
struct NextResult;
} // namespace Mq::Setup

namespace Mq::Setup::Internal {

// The editable "CardAddress" box showing shown, with the page's usual addresses.
QComboBox *AddAddressBox(QGroupBox *box, const QString &shown, const QStringList &items);
// Shows text, selecting the list's item when it holds it.
void ShowAddress(QComboBox *combo, const QString &text);
// One label per line under the address box.
void AddNoteLabels(QGroupBox *box, const QStringList &lines);
// Next on an address page: an address that was not stored shows why and the page stays; a stored
// one shows its message and ends the program with status 0.
void FinishNext(RigwardenSession &session, const NextResult &result);

} // namespace Mq::Setup::Internal
