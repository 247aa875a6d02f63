// SPDX-License-Identifier: GPL-3.0-or-later
// TProgressForm: the "Progress" window of long operations. A working loop sets its range, sets
// Running when the operation can be stopped, shows it, updates the position per step and polls
// Running; "Stop", hiding or closing the window clear Running.
//
// GUI thread only, except Running(), which any thread may poll. A worker thread posts updates with
// QMetaObject::invokeMethod(form, [=] { form->SetPosition(v); }, Qt::QueuedConnection).
#pragma once

#include <QDialog>

#include <atomic>

class QProgressBar;
class QPushButton;

namespace Mq::Core::Widgets {

class TProgressForm final : public QDialog
{
public:
    explicit TProgressForm(QWidget *parent = nullptr);

    void SetMin(int value);
    void SetMax(int value);
    // Clamped to the range, so an overshooting loop shows a full bar rather than a stale one.
    void SetPosition(int value);
    int GetPosition() const;
    // The range as last set.
    int Min() const;
    int Max() const;
    // Kept for callers; the platform style decides how the bar fills.
    void SetSmooth(bool smooth) { m_smooth = smooth; }
    bool Smooth() const { return m_smooth; }
    void SetCaption(const QString &caption);

    bool Running() const { return m_running.load(); }
    void SetRunning(bool running) { m_running.store(running); }

    QProgressBar *ProgressBar() const { return m_bar; }
    QPushButton *AbortButton() const { return m_abortButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QProgressBar *m_bar = nullptr;
    QPushButton *m_abortButton = nullptr;
    std::atomic<bool> m_running{false};
    bool m_smooth = false;
};

} // namespace Mq::Core::Widgets
