// SPDX-License-Identifier: GPL-3.0-or-later
#include "overviewpopup.h"

#include "editcommands.h"
#include "editorsession.h"

#include <core/memmanager.h>
#include <editing/control/subtitlecontrolmodel.h>
#include <editing/rangetext/dialogs/copyform.h>

#include <QCheckBox>
#include <QLineEdit>

namespace Mq::App {

OverviewPopupCommands::OverviewPopupCommands(EditorSession &session,
                                             Platform::Prompts::Prompts &prompts, QWidget *parent)
    : m_session(session), m_prompts(prompts), m_parent(parent)
{}

// The editor is stored before the cut, so the cut works on the document as it was last typed.
void OverviewPopupCommands::OverViewMenuCutClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    if (doc.SelectedCount() > 0) {
        int from = 0, to = 0;
        SelectedRange(doc, from, to);
        // The cut form is only built and filled: its range fields get the selected numbers as text
        // and CutOk acts on them without the dialog ever being shown.
        Editing::RangeText::TCutForm cut(m_prompts, m_parent);
        cut.SetDocument(&doc);
        cut.CutFrom->setText(QString::number(from));
        cut.CutTo->setText(QString::number(to));
        cut.CutOk();
    }
    // The current index is read again rather than reused, since the cut may have removed rows and
    // moved it.
    const int current = m_session.Document().GetCurrent();
    m_session.HentTekst(current, true);
    m_session.HentPreviewTekst(current);
}

void OverviewPopupCommands::OverViewMenuCopyClick()
{
    Core::TMemManager &doc = m_session.Document();
    m_session.GemTekst(doc.GetCurrent());
    if (m_session.Editor().SelAvail())
        return;
    if (doc.SelectedCount() <= 0)
        doc.SetCurrent(doc.GetCurrent()); // selects the current row
    int from = 0, to = 0;
    SelectedRange(doc, from, to);
    // As with Cut, the form stays hidden; its fields are filled from the range and CopyOk acts on
    // them.
    Editing::RangeText::TCopyForm copy(m_prompts, m_parent);
    copy.SetDocument(&doc);
    copy.sCopyFrom->setText(QString::number(from));
    copy.sCopyTo->setText(QString::number(to));
    copy.m_bIncludeTimeCode->setChecked(false);
    copy.CopyOk();
}

} // namespace Mq::App
