// SPDX-License-Identifier: GPL-3.0-or-later
#include "logoform.h"

#include <core/utils.h>

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace Mq::App {

// Paints the program's picture in code with QPainter, shows it in a borderless splash window and
// builds the About dialog around a half-size copy of it. Every coordinate in the picture is a
// fraction of the requested width or height, so one routine serves any size. The splash window's
// single-shot timer starts in the constructor. showAndWait therefore waits only for what is left
// of the splash time, and returns at once when that time is already over. The splash paints its
// picture once, on first show, and centres itself on the primary screen on every show.
QPixmap PaintLogo(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x1d, 0x2b, 0x3a));
    sky.setColorAt(1, QColor(0x0b, 0x10, 0x16));
    p.fillRect(r, sky);
    const double w = r.width(), h = r.height();
    // A film strip across the lower half.
    const QRectF strip(0, h * 0.58, w, h * 0.16);
    p.fillRect(strip, QColor(0x24, 0x24, 0x24));
    p.setBrush(QColor(0xe8, 0xe2, 0xd0));
    p.setPen(Qt::NoPen);
    // Sprocket holes start at 2% of the width and step by 8%, each 4% wide; at width 341 that is x
    // = 6.82 + k × 27.28 for k = 0..12, so 13 holes per row.
    for (double x = w * 0.02; x < w; x += w * 0.08) {
        p.drawRoundedRect(
            QRectF(x, strip.top() + strip.height() * 0.1, w * 0.04, strip.height() * 0.18), 2, 2);
        p.drawRoundedRect(
            QRectF(x, strip.bottom() - strip.height() * 0.28, w * 0.04, strip.height() * 0.18), 2,
            2);
    }
    // A subtitle line on the strip.
    p.setBrush(QColor(0xff, 0xd8, 0x4d));
    p.drawRoundedRect(QRectF(w * 0.2, strip.center().y() - h * 0.012, w * 0.6, h * 0.024), 3, 3);
    // The quill: a feather whose shaft ends on the line.
    QPainterPath feather;
    feather.moveTo(w * 0.78, h * 0.08);
    // The second curve runs from the shaft's tip back to the start point, closing the vane outline
    // so it can be filled.
    feather.cubicTo(w * 0.95, h * 0.12, w * 0.72, h * 0.42, w * 0.5, h * 0.56);
    feather.cubicTo(w * 0.52, h * 0.4, w * 0.6, h * 0.16, w * 0.78, h * 0.08);
    QLinearGradient vane(QPointF(w * 0.5, h * 0.56), QPointF(w * 0.85, h * 0.08));
    vane.setColorAt(0, QColor(0xc9, 0x3c, 0x2f));
    vane.setColorAt(1, QColor(0xf4, 0xe9, 0xdc));
    p.setBrush(vane);
    p.drawPath(feather);
    // At width 341 the shaft is about 2.7 pixels thick; the floor of 1 keeps it visible at small
    // sizes.
    p.setPen(QPen(QColor(0x3a, 0x22, 0x14), std::max(1.0, w * 0.008)));
    p.drawLine(QPointF(w * 0.8, h * 0.1), QPointF(w * 0.47, h * 0.6));
    // The name.
    QFont font = p.font();
    // At height 351 this gives 35 pixels; the floor of 8 keeps tiny pictures legible.
    font.setPixelSize(std::max(8, int(h * 0.1)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0xf4, 0xe9, 0xdc));
    p.drawText(QRectF(0, h * 0.76, w, h * 0.2), Qt::AlignCenter, Core::ApplicationTitle);
    return pixmap;
}

// Example: a 341 x 351 window on a 1920 x 1080 screen gives 789.5 and 364.5, truncated to (789,
// 364).
QPoint CentredOn(const QSize &screen, const QSize &size)
{
    // Truncated towards zero, as the window's edges always were.
    return {int(screen.width() / 2.0 - size.width() / 2.0),
            int(screen.height() / 2.0 - size.height() / 2.0)};
}

TLogoForm::TLogoForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_image(new QLabel(this))
{
    setObjectName(QStringLiteral("LogoForm"));
    setFixedSize(Width, Height);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setGeometry(0, 0, Width, Height);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // never before the splash time is over
    m_timer.setInterval(SplashMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Started here rather than on show, so the splash time counts from creation even when the
    // window never appears.
    m_timer.start();
}

void TLogoForm::showEvent(QShowEvent *event)
{
    // Painted when first shown: a start with "nologo" never pays for it.
    if (m_image->pixmap().isNull())
        m_image->setPixmap(PaintLogo(size()));
    // With no primary screen the window keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(CentredOn(screen->size(), size()));
    m_shown = true;
    QWidget::showEvent(event);
}

void TLogoForm::Timer1Timer()
{
    m_timer.stop();
    hide();
}

void TLogoForm::showAndWait()
{
    // The timer has already fired, so the splash time is over and nothing is shown.
    if (!m_timer.isActive())
        return;
    show();
    raise();
    QEventLoop wait;
    // Timer1Timer, connected earlier, has already stopped and hidden the window by the time this
    // quit runs.
    connect(&m_timer, &QTimer::timeout, &wait, &QEventLoop::quit);
    // Checked again so the loop is never entered once the timeout has passed, since no quit would
    // then arrive.
    if (m_timer.isActive())
        wait.exec();
    lower();
    hide();
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About ") + Core::ApplicationTitle);
    auto *logo = new QLabel(this);
    logo->setPixmap(PaintLogo(QSize(TLogoForm::Width, TLogoForm::Height) / 2));
    QString version;
    // The version text comes back through the out parameter.
    Core::GetProgramVersionText(version);
    m_text->setObjectName(QStringLiteral("AboutText"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setText(
        QStringLiteral("<h2>%1</h2><p>Version %2</p>"
                       "<p>A subtitle editor for broadcast, film and DVD subtitling.</p>"
                       "<p>Licensed under the GNU General Public License, version 3 or later.</p>"
                       "<p>Built with Qt %3 (LGPL 3), FFmpeg (LGPL 2.1 or later) and Hunspell "
                       "(LGPL / MPL), each under its own licence.</p>")
            .arg(Core::ApplicationTitle, version, QString::fromLatin1(qVersion())));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addWidget(logo, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(buttons);
    setMinimumWidth(520);
}

QString TAboutForm::text() const
{
    return m_text->text();
}

} // namespace Mq::App
