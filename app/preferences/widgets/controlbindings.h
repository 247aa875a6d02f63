// SPDX-License-Identifier: GPL-3.0-or-later
// Pairs each dialog control with the preference it edits, so the dialog copies all of them in or
// out with one call. The controls are not owned and must outlive the bindings. Thread: GUI thread.
#pragma once

#include <app/preferences/preferences.h>

#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QWidget;

namespace Mq::Core::Widgets {
class TTCEdit;
}

namespace Mq::App::Widgets {

class ControlBindings final
{
public:
    void bind(QAbstractButton *box, bool Preferences::*field);
    void bind(QSpinBox *spin, int32_t Preferences::*field);
    void bind(QLineEdit *edit, QString Preferences::*field);
    void bind(Core::Widgets::TTCEdit *edit, QString Preferences::*field);
    // A fixed list selects the item with exactly the stored text, or none; an editable combo
    // shows any text.
    void bind(QComboBox *combo, QString Preferences::*field);
    // The stored value is the item index (-1: none).
    void bindIndex(QComboBox *combo, int32_t Preferences::*field);
    void bind(QListWidget *list, QString Preferences::*field);
    // The stored value is whether the control is enabled.
    void bindEnabled(QWidget *widget, bool Preferences::*field);

    void toControls(const Preferences &prefs) const;
    void fromControls(Preferences &prefs) const;

private:
    struct Binding
    {
        std::function<void(const Preferences &)> show;
        std::function<void(Preferences &)> take;
    };
    std::vector<Binding> m_bindings;
};

} // namespace Mq::App::Widgets
