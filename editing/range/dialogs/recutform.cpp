// SPDX-License-Identifier: GPL-3.0-or-later
#include "recutform.h"

#include <editing/range/recut.h>

#include <core/logging.h>
#include <core/memmanager.h>
#include <core/widgets/tcedit.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace Mq::Editing::Range::Dialogs {

// The prompts are held by reference and must outlive the form.
TRecutForm::TRecutForm(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("RecutForm"));
    setWindowTitle(QStringLiteral("Recut"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicRangeEdit);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_fromEdit = new QLineEdit(QStringLiteral("0"), this);
    m_fromEdit->setObjectName(QStringLiteral("Edit1"));
    m_toEdit = new QLineEdit(this);
    m_toEdit->setObjectName(QStringLiteral("Edit2"));
    auto *range = new QFormLayout;
    range->addRow(QStringLiteral("Recut from:"), m_fromEdit);
    range->addRow(QStringLiteral("Recut to:"), m_toEdit);

    auto *group = new QGroupBox(QStringLiteral("Recut this number of frames:"), this);
    m_old = new Core::Widgets::TTCEdit(group);
    m_old->setObjectName(QStringLiteral("TCEdit1"));
    // Read-only: the old time comes only from the document's subtitle at From.
    m_old->setReadOnly(true);
    m_new = new Core::Widgets::TTCEdit(group);
    m_new->setObjectName(QStringLiteral("TCEdit2"));
    m_offset = new Core::Widgets::TTCEdit(group);
    m_offset->setObjectName(QStringLiteral("TCEdit3"));
    m_sign = new QLabel(QStringLiteral("+"), group);
    m_sign->setObjectName(QStringLiteral("PlusMinuslabel"));
    // All three start at zero milliseconds, so the first recomputation has defined values.
    for (Core::Widgets::TTCEdit *e : {m_old, m_new, m_offset})
        e->SetMilisecs(0);
    auto *times = new QFormLayout(group);
    times->addRow(QStringLiteral("Old frame count"), m_old);
    times->addRow(QStringLiteral("New frame count"), m_new);
    auto *offsetRow = new QHBoxLayout;
    offsetRow->addWidget(m_sign);
    offsetRow->addWidget(m_offset, 1);
    times->addRow(QStringLiteral("Offset"), offsetRow);

    auto *recut = new QPushButton(QStringLiteral("Recut!"), this);
    recut->setObjectName(QStringLiteral("RecutButton"));
    recut->setDefault(true);
    // The return value of RecutClick is not used here; closing is decided inside it.
    connect(recut, &QPushButton::clicked, this, [this] { RecutClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(group);
    layout->addWidget(recut, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Key releases in these three widgets drive the recomputation; the To edit is not watched.
    for (QWidget *w : {static_cast<QWidget *>(m_fromEdit), static_cast<QWidget *>(m_new),
                       static_cast<QWidget *>(m_offset)})
        w->installEventFilter(this);
}

void TRecutForm::SetRange(const QString &from, const QString &to)
{
    m_fromEdit->setText(from);
    m_toEdit->setText(to);
}

QString TRecutForm::Sign() const
{
    return m_sign->text();
}

int32_t TRecutForm::offsetMs() const
{
    // A negative reading counts as an offset of 0.
    return std::max(m_offset->GetMilisecs(), 0);
}

void TRecutForm::loadOldTime(int from)
{
    // The last subtitle is a valid From as well.
    if (!m_document || from < 0 || from >= m_document->Count())
        return;
    // The InCue of the subtitle at From fills both old and new, so the shown difference starts at
    // zero.
    const int32_t in = m_document->At(from).InCue;
    m_old->SetMilisecs(in);
    m_new->SetMilisecs(in);
}

void TRecutForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_fromEdit->setFocus();
    // Remembered so a later key release in From only reloads when the text really changed.
    m_lastFrom = m_fromEdit->text();
    bool ok = false;
    const int from = m_lastFrom.trimmed().toInt(&ok);
    // The forced call below does not reload the old time; it recomputes the new time from this old
    // time and the shown offset and sign.
    if (ok)
        loadOldTime(from);
    // The new time keeps the offset that is shown.
    fromChanged(true);
}

void TRecutForm::fromChanged(bool force)
{
    const QString text = m_fromEdit->text();
    // For example, an arrow key release that leaves the text unchanged does nothing.
    if (!force && text == m_lastFrom)
        return;
    m_lastFrom = text;
    bool ok = false;
    const int from = text.trimmed().toInt(&ok);
    if (!ok) {
        // A non-numeric From is logged and the times are left as they are.
        Core::LogLine(QStringLiteral("TRecutForm: the From value is no number: ") + text);
        return;
    }
    // A forced call keeps the old time already loaded by showEvent.
    if (!force)
        loadOldTime(from);
    const int32_t old = std::max(m_old->GetMilisecs(), 0);
    // Old 10000 with offset 2500 and sign "-" gives 7500; old 1000 with the same offset gives
    // -1500, which is shown as 0.
    const int32_t shifted = Sign() == QLatin1String("-") ? old - offsetMs() : old + offsetMs();
    m_new->SetMilisecs(std::max(shifted, 0));
}

void TRecutForm::newChanged()
{
    const int32_t old = std::max(m_old->GetMilisecs(), 0);
    const int32_t now = m_new->GetMilisecs();
    // A negative reading leaves the offset and sign unchanged.
    if (now < 0)
        return;
    // Old 10000 and new 7500 give offset 2500 with sign "-"; new equal to old gives 0 with "+".
    m_offset->SetMilisecs(std::abs(now - old));
    m_sign->setText(now < old ? QStringLiteral("-") : QStringLiteral("+"));
}

void TRecutForm::offsetChanged()
{
    const int32_t old = std::max(m_old->GetMilisecs(), 0);
    const int32_t shifted = Sign() == QLatin1String("-") ? old - offsetMs() : old + offsetMs();
    m_new->SetMilisecs(std::max(shifted, 0));
}

bool TRecutForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only in the new-time and offset boxes; plus and minus typed in From go through to the edit.
    if (event->type() == QEvent::KeyPress && (watched == m_new || watched == m_offset)) {
        // The time-code boxes take digits only: the sign keys (main keyboard and keypad) are the
        // form's, and set the direction of the offset.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus) {
            m_sign->setText(key->key() == Qt::Key_Minus ? QStringLiteral("-")
                                                        : QStringLiteral("+"));
            offsetChanged();
            // Returning true consumes the key, so it never reaches the time-code box.
            return true;
        }
    }
    // On release the edit has already applied the key, so the values read are the updated ones.
    if (event->type() == QEvent::KeyRelease) {
        if (watched == m_fromEdit)
            fromChanged(false);
        else if (watched == m_new)
            newChanged();
        else if (watched == m_offset)
            offsetChanged();
    }
    return QDialog::eventFilter(watched, event);
}

bool TRecutForm::RecutClick()
{
    // Without a document nothing is recut and the dialog stays as it is.
    if (!m_document)
        return false;
    // Any sign other than "-" counts as forward; the offset passed is never negative.
    const RecutResult result = Recut(*m_document, m_fromEdit->text(), m_toEdit->text(),
                                     Sign() != QLatin1String("-"), offsetMs());
    // A bad range shows the message and keeps the dialog open for correction.
    if (result == RecutResult::RangeError) {
        m_prompts.message(Platform::Prompts::Kind::Error, RecutMessage(result),
                          Platform::Prompts::Button::Ok);
        return false;
    }
    // A cue that would go negative shows the message and closes the dialog as cancelled, though
    // the call still returns true.
    if (result == RecutResult::NegativeCue) {
        m_prompts.message(Platform::Prompts::Kind::Error, RecutMessage(result),
                          Platform::Prompts::Button::Ok);
        reject();
        return true;
    }
    // The offset is cleared so the next showing starts from zero, then the dialog closes as
    // accepted.
    m_offset->SetMilisecs(0);
    accept();
    return true;
}

} // namespace Mq::Editing::Range::Dialogs
