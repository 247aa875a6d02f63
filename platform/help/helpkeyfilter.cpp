// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpkeyfilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace Mq::Platform::Help {

// Walks from widget up through its parents and returns the first "helpContext" that converts to an
// int above 0. A widget without the property gives an invalid QVariant, whose conversion leaves ok
// false. An edit inside a dialog carrying 700 therefore yields 700.
int HelpKeyFilter::contextFor(const QObject *widget)
{
    for (const QObject *o = widget; o; o = o->parent()) {
        bool ok = false;
        const int context = o->property("helpContext").toInt(&ok);
        if (ok && context > 0)
            return context;
    }
    return 0;
}

bool HelpKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Only an unmodified F1 aimed at a widget is handled; Shift+F1 and any other key pass through.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType())
        return false;
    // Holding the key down opens the topic once.
    if (key->isAutoRepeat())
        return true;
    // The focused widget picks the context; the watched widget serves when nothing has focus.
    const QWidget *focus = QApplication::focusWidget();
    if (m_handler)
        m_handler(contextFor(focus ? focus : static_cast<QWidget *>(watched)));
    return true;
}

} // namespace Mq::Platform::Help
