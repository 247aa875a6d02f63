// SPDX-License-Identifier: GPL-3.0-or-later
// The balloon of the file warnings: a small frameless popup with a title and one line per
// warning, shown at a point and gone on a click elsewhere or after a while. Owned by its parent
// window. GUI thread only.
#pragma once

#include <QFrame>

class QLabel;
class QTimer;

namespace Mq::App {

class WarningBalloon final : public QFrame
{
public:
    explicit WarningBalloon(QWidget *parent);
    void showAt(QPoint globalPos, const QString &title, const QStringList &lines);
    QString title() const;
    QString text() const;

private:
    QLabel *m_title;
    QLabel *m_text;
    QTimer *m_hide;
};

} // namespace Mq::App
