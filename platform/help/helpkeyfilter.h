// SPDX-License-Identifier: GPL-3.0-or-later
// F1 anywhere in the application asks for help on the focused window: the nearest widget, from
// the focused one up through its parents, whose "helpContext" property holds a number above 0
// gives the context (0 when none does). Install on the application; the handler runs on the GUI
// thread and is called once per F1 press, which is then consumed.
#pragma once

#include <QObject>

#include <functional>

namespace Mq::Platform::Help {

class HelpKeyFilter final : public QObject
{
public:
    explicit HelpKeyFilter(std::function<void(int context)> handler, QObject *parent = nullptr)
        : QObject(parent), m_handler(std::move(handler))
    {}
    // The context for widget: its own or its nearest ancestor's "helpContext".
    static int contextFor(const QObject *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(int)> m_handler;
};

} // namespace Mq::Platform::Help
