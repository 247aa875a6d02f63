// SPDX-License-Identifier: GPL-3.0-or-later
// The program's picture, the splash window that shows it while the editor starts, and the About
// window. The picture is painted here (a quill over a film strip), so no image file can go
// missing.
//
// TLogoForm: a borderless 341 x 351 window whose timer runs 2000 ms from the window's creation,
// whether or not it is shown; the timer's running state tells start-up that the splash time is
// not over. Its first tick hides the window and stops the timer. GUI thread only.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace Mq::App {

QPixmap PaintLogo(const QSize &size);

// Where a window of size stands centred on a screen of size screen: may be negative.
QPoint CentredOn(const QSize &screen, const QSize &size);

class TLogoForm final : public QWidget
{
public:
    static constexpr int Width = 341;
    static constexpr int Height = 351;
    static constexpr int SplashMs = 2000;

    explicit TLogoForm(QWidget *parent = nullptr);
    bool isTimerActive() const { return m_timer.isActive(); }
    // Whether it was ever on screen.
    bool wasShown() const { return m_shown; }
    // Shown centred on the primary screen, then waits (handling events, without spinning) until
    // the splash time from the creation is over, and hides.
    void showAndWait();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Timer1Timer();

    QTimer m_timer;
    QLabel *m_image;
    bool m_shown = false;
};

class TAboutForm final : public QDialog
{
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_text;
};

} // namespace Mq::App
