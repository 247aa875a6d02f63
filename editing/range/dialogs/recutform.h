// SPDX-License-Identifier: GPL-3.0-or-later
// TRecutForm ("Recut"): shifts the in and out cues of a range of subtitles by one signed offset.
// Three linked time codes: the old one (the From subtitle's in cue, read-only), the new one and
// the offset with its sign; typing a new time sets the offset and sign, typing an offset (or
// '+'/'-') sets the new time. "Recut!" runs the recut as one undo step.
//
// The caller sets the document and the From/To texts and shows it modally; the document must
// outlive the showing. Messages go through the prompts given. GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Mq::Core {
class TMemManager;
namespace Widgets {
class TTCEdit;
}
} // namespace Mq::Core
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Editing::Range::Dialogs {

class TRecutForm final : public QDialog
{
public:
    explicit TRecutForm(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);

    void SetDocument(Core::TMemManager *document) { m_document = document; }
    // The From and To boxes ("Recut from:", "Recut to:").
    void SetRange(const QString &from, const QString &to);

    // "Recut!": false when the range was refused (the dialog stays open).
    bool RecutClick();

    // The sign label's text, "+" or "-".
    QString Sign() const;
    Core::Widgets::TTCEdit *OldTime() const { return m_old; }
    Core::Widgets::TTCEdit *NewTime() const { return m_new; }
    Core::Widgets::TTCEdit *Offset() const { return m_offset; }
    QLineEdit *FromEdit() const { return m_fromEdit; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fromChanged(bool force);
    void newChanged();
    void offsetChanged();
    void loadOldTime(int from);
    int32_t offsetMs() const;

    Platform::Prompts::Prompts &m_prompts;
    Core::TMemManager *m_document = nullptr;
    QLineEdit *m_fromEdit;
    QLineEdit *m_toEdit;
    Core::Widgets::TTCEdit *m_old;
    Core::Widgets::TTCEdit *m_new;
    Core::Widgets::TTCEdit *m_offset;
    QLabel *m_sign;
    QString m_lastFrom;
};

} // namespace Mq::Editing::Range::Dialogs
