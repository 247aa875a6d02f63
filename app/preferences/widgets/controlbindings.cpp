// SPDX-License-Identifier: GPL-3.0-or-later
#include "controlbindings.h"

#include <core/widgets/tcedit.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace Mq::App::Widgets {

// Each bind stores a pair of lambdas that capture the control pointer and the member pointer by
// value. show copies the preference into the control and take copies it back. The control must be
// non-null and outlive the bindings.
void ControlBindings::bind(QAbstractButton *box, bool Preferences::*field)
{
    m_bindings.push_back({[=](const Preferences &p) { box->setChecked(p.*field); },
                          [=](Preferences &p) { p.*field = box->isChecked(); }});
}

void ControlBindings::bind(QSpinBox *spin, int32_t Preferences::*field)
{
    m_bindings.push_back({[=](const Preferences &p) { spin->setValue(p.*field); },
                          [=](Preferences &p) { p.*field = spin->value(); }});
}

void ControlBindings::bind(QLineEdit *edit, QString Preferences::*field)
{
    m_bindings.push_back({[=](const Preferences &p) { edit->setText(p.*field); },
                          [=](Preferences &p) { p.*field = edit->text(); }});
}

void ControlBindings::bind(Core::Widgets::TTCEdit *edit, QString Preferences::*field)
{
    m_bindings.push_back({[=](const Preferences &p) { edit->SetText(p.*field); },
                          [=](Preferences &p) { p.*field = edit->text(); }});
}

// A fixed list selects only on an exact match. An absent text makes findText return -1, which
// clears the selection, and take then reads currentText as an empty string.
void ControlBindings::bind(QComboBox *combo, QString Preferences::*field)
{
    m_bindings.push_back({[=](const Preferences &p) {
                              if (combo->isEditable())
                                  combo->setCurrentText(p.*field);
                              else
                                  combo->setCurrentIndex(
                                      combo->findText(p.*field, Qt::MatchExactly));
                          },
                          [=](Preferences &p) { p.*field = combo->currentText(); }});
}

// A stored index at or past the item count shows no selection; with 3 items, 3 gives -1. Taking
// reads currentIndex, which is -1 when nothing is selected.
void ControlBindings::bindIndex(QComboBox *combo, int32_t Preferences::*field)
{
    m_bindings.push_back({[=](const Preferences &p) {
                              combo->setCurrentIndex(p.*field < combo->count() ? p.*field : -1);
                          },
                          [=](Preferences &p) { p.*field = combo->currentIndex(); }});
}

// A text matching no item clears the current item, and take then stores an empty string.
void ControlBindings::bind(QListWidget *list, QString Preferences::*field)
{
    m_bindings.push_back({[=](const Preferences &p) {
                              const auto found = list->findItems(p.*field, Qt::MatchExactly);
                              list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
                          },
                          [=](Preferences &p) {
                              const QListWidgetItem *item = list->currentItem();
                              p.*field = item ? item->text() : QString();
                          }});
}

// isEnabled also reads false while an ancestor widget is disabled, so take can store false even
// though the widget's own flag was set.
void ControlBindings::bindEnabled(QWidget *widget, bool Preferences::*field)
{
    m_bindings.push_back({[=](const Preferences &p) { widget->setEnabled(p.*field); },
                          [=](Preferences &p) { p.*field = widget->isEnabled(); }});
}

// Bindings run in the order they were bound, here and in fromControls.
void ControlBindings::toControls(const Preferences &prefs) const
{
    for (const Binding &b : m_bindings)
        b.show(prefs);
}

void ControlBindings::fromControls(Preferences &prefs) const
{
    for (const Binding &b : m_bindings)
        b.take(prefs);
}

} // namespace Mq::App::Widgets
