// SPDX-License-Identifier: GPL-3.0-or-later
#include "setuppagecontrols.h"

#include "rigwardensession.h"

#include <platform/prompts/prompts.h>
#include <setup/boardkeys.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace Mq::Setup::Internal {

// The box is created as a child of the group box, which owns it. The items are added before
// ShowAddress, so the shown default can select its list entry.
QComboBox *AddAddressBox(QGroupBox *box, const QString &shown, const QStringList &items)
{
    auto *combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("CardAddress"));
    combo->setEditable(true);
    // A typed address stays text; it is not added to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    ShowAddress(combo, shown);
    combo->setGeometry(6, 22, 97, 21);
    return combo;
}

// findText returns -1 for text not in the list, so the index is left alone. setEditText runs last,
// because setting the index replaces the edit text with the item's. An unlisted address such as
// "$1005" therefore still shows as read.
void ShowAddress(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    if (index >= 0)
        combo->setCurrentIndex(index);
    combo->setEditText(text);
}

void AddNoteLabels(QGroupBox *box, const QStringList &lines)
{
    // Labels stack 15 pixels apart from y 50, just under the address box. Two lines sit at 50 and
    // 65.
    int top = 50;
    for (const QString &line : lines) {
        auto *label = new QLabel(line, box);
        label->setGeometry(6, top, 225, 14);
        top += 15;
    }
}

void FinishNext(RigwardenSession &session, const NextResult &result)
{
    // A store that did not finish shows its message as an error box, and the page stays. A
    // finished one shows its message, then ends the session with 0, which closes the pages and
    // leaves the loop.
    if (!result.finished) {
        session.ShowErrors({result.message});
        return;
    }
    session.prompts().showMessage(result.message);
    session.End(0);
}

} // namespace Mq::Setup::Internal
