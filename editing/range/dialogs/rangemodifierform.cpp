// SPDX-License-Identifier: GPL-3.0-or-later
#include "rangemodifierform.h"

#include <editing/range/rangeselection.h>

#include <core/memmanager.h>
#include <platform/help/helptopics.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace Mq::Editing::Range::Dialogs {

namespace {

// Sets the object name and returns the same pointer, so a widget is created, named and stored in
// one expression and can later be found by name.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TRangeModifierForm::TRangeModifierForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RangeModifierForm"));
    // Every range command asks in this window; its page covers them all.
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicRangeEdit);
    // Removes the title-bar help button; help stays on the topic set above.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_group = named(new QGroupBox(this), "GroupBox1");
    auto *groupLayout = new QVBoxLayout(m_group);
    m_count = named(new QLabel(QStringLiteral("Number of subtitles:"), m_group), "Label1");
    groupLayout->addWidget(m_count);

    m_choiceGrid = new QGridLayout;
    // The fourth choice has no caption until EnableFourChoiceButtons gives it one.
    const char *names[4] = {"LeftAlign", "CenterAlign", "RightAlign", "FourthRadiobutton"};
    const char *captions[4] = {"Align left ", "Align center", "Align right", ""};
    for (int i = 0; i < 4; ++i)
        m_choices[i] = named(new QRadioButton(QString::fromLatin1(captions[i]), m_group), names[i]);
    groupLayout->addLayout(m_choiceGrid);

    auto *spinRow = new QHBoxLayout;
    m_spinLabel = named(new QLabel(m_group), "SpinLabel");
    m_spin = named(new QSpinBox(m_group), "SpinEdit");
    // The upper bound 99999 caps any number a command asks for.
    m_spin->setRange(0, 99999);
    spinRow->addWidget(m_spinLabel);
    spinRow->addWidget(m_spin);
    spinRow->addStretch();
    groupLayout->addLayout(spinRow);

    auto *editRow = new QHBoxLayout;
    m_editLabel = named(new QLabel(m_group), "EditboxLabel");
    m_edit = named(new QLineEdit(m_group), "Editbox");
    editRow->addWidget(m_editLabel);
    editRow->addWidget(m_edit);
    groupLayout->addLayout(editRow);

    // Below the edit box, as the commands that use both expect.
    m_checkBox = named(new QCheckBox(m_group), "CheckBox");
    groupLayout->addWidget(m_checkBox);

    // A wrapper widget, so one show or hide covers both the label and the colour button.
    m_colorBar = named(new QWidget(m_group), "ColorToolbar");
    auto *colorRow = new QHBoxLayout(m_colorBar);
    colorRow->setContentsMargins(0, 0, 0, 0);
    m_colorLabel = new QLabel(m_colorBar);
    m_colorButton = named(new QToolButton(m_colorBar), "ColorButton");
    // InstantPopup makes a click open the menu at once instead of triggering a default action.
    m_colorButton->setPopupMode(QToolButton::InstantPopup);
    m_colorButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_colorMenu = named(new QMenu(m_colorButton), "TBPopupMenu1");
    m_colorButton->setMenu(m_colorMenu);
    colorRow->addWidget(m_colorLabel);
    colorRow->addWidget(m_colorButton);
    colorRow->addStretch();
    groupLayout->addWidget(m_colorBar);

    auto *rangeRow = new QHBoxLayout;
    m_from = named(new QSpinBox(this), "FromSubtitle");
    m_to = named(new QSpinBox(this), "ToSubtitle");
    rangeRow->addWidget(new QLabel(QStringLiteral("From:"), this));
    rangeRow->addWidget(m_from, 1);
    rangeRow->addWidget(new QLabel(QStringLiteral("To:"), this));
    rangeRow->addWidget(m_to, 1);
    // Each bounds the other, so the range never turns round while it is typed.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int v) { m_to->setMinimum(v); });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int v) { m_from->setMaximum(v); });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    // OK() turns true only through this button; showEvent resets it, so Cancel, Escape or closing
    // the window leaves it false.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_ok = true;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addLayout(rangeRow);
    layout->addWidget(buttons);
    // A fixed size lets the dialog shrink and grow as extras are hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog starts with no extras; each command enables the ones it uses.
    hideExtras();
}

void TRangeModifierForm::SetupForm(const QString &caption, const QString &groupCaption,
                                   const Core::TMemManager &document)
{
    setWindowTitle(caption);
    m_group->setTitle(groupCaption);
    // An empty document gives last 0, so both boxes hold 0..0.
    const int last = std::max(document.Count() - 1, 0);
    m_count->setText(QStringLiteral("Number of subtitles:") + QString::number(document.Count()));
    const SubtitleRange range = InitialRange(document);
    // Widen first, then narrow through the values: the linked bounds follow.
    m_from->setRange(0, last);
    m_to->setRange(0, last);
    m_from->setValue(range.from);
    m_to->setValue(range.to);
    m_from->setMaximum(range.to);
    m_to->setMinimum(range.from);
    // A colour picked in an earlier showing must not be reported again.
    m_chosen = nullptr;
    // Choice() reports -1 until one of the Enable*Buttons calls sets this.
    m_choicesEnabled = false;
}

void TRangeModifierForm::EnableCheckBox(const QString &caption)
{
    m_checkBox->setText(caption);
    // Unchecked on each enabling, so an earlier answer does not carry over.
    m_checkBox->setChecked(false);
    m_checkBox->show();
}

void TRangeModifierForm::EnableRadioButtons()
{
    // All choices go in one row; the fourth is hidden just below.
    placeChoices(false);
    m_choicesEnabled = true;
    for (int i = 0; i < 3; ++i)
        m_choices[i]->show();
    m_choices[3]->hide();
    // Radio buttons with the same parent are exclusive, so checking the first unchecks any other.
    m_choices[0]->setChecked(true);
}

void TRangeModifierForm::EnableAlignButtons(const QString &caption1, const QString &caption2,
                                            const QString &caption3)
{
    // This also checks the first choice, and the captions then replace the default ones.
    EnableRadioButtons();
    const QString captions[3] = {caption1, caption2, caption3};
    for (int i = 0; i < 3; ++i) {
        m_choices[i]->setText(captions[i]);
        m_choices[i]->setVisible(!captions[i].isEmpty());
    }
}

void TRangeModifierForm::EnableFourChoiceButtons(const QString &caption1, const QString &caption2,
                                                 const QString &caption3, const QString &caption4)
{
    // The three captions are set first, then the buttons are moved into the two-column grid.
    EnableAlignButtons(caption1, caption2, caption3);
    placeChoices(true);
    m_choices[3]->setText(caption4);
    m_choices[3]->show();
}

void TRangeModifierForm::EnableSpinEdit(const QString &caption, int value)
{
    m_spinLabel->setText(caption);
    m_spin->setValue(value);
    m_spinLabel->show();
    m_spin->show();
}

void TRangeModifierForm::EnableEditBox(const QString &caption, const QString &text)
{
    m_editLabel->setText(caption);
    m_edit->setText(text);
    m_editLabel->show();
    m_edit->show();
}

void TRangeModifierForm::EnableColorButton(const QString &caption, const QList<QAction *> &items,
                                           QAction *current)
{
    m_colorLabel->setText(caption);
    // The menu's earlier copies are removed, so a command never sees the previous command's
    // colours.
    m_colorMenu->clear();
    for (QAction *item : items) {
        if (!item)
            continue;
        if (item->isSeparator()) {
            m_colorMenu->addSeparator();
            continue;
        }
        // This one item is never copied into the popup.
        if (item->objectName() == QLatin1String("FormatColorApplyToSubtitle"))
            continue;
        // A copy with the item's icon, text and name; the caller's action itself is not triggered,
        // so picking only records it and updates the button.
        QAction *copy = m_colorMenu->addAction(item->icon(), item->text());
        copy->setObjectName(item->objectName());
        // QPointer becomes null if the caller's item is deleted, and then a pick is ignored.
        const QPointer<QAction> source(item);
        connect(copy, &QAction::triggered, this, [this, source] {
            if (!source)
                return;
            m_chosen = source;
            showColour(source);
        });
    }
    // A null current shows an empty button with no icon.
    showColour(current);
    m_colorBar->show();
}

void TRangeModifierForm::showColour(QAction *item)
{
    m_colorButton->setText(item ? item->text() : QString());
    m_colorButton->setIcon(item ? item->icon() : QIcon());
}

int TRangeModifierForm::From() const
{
    return m_from->value();
}

int TRangeModifierForm::To() const
{
    return m_to->value();
}

bool TRangeModifierForm::Checked() const
{
    return m_checkBox->isChecked();
}

int TRangeModifierForm::Choice() const
{
    // Without enabled choices the answer is -1 even though a hidden button may still be checked
    // from earlier.
    if (!m_choicesEnabled)
        return -1;
    for (int i = 0; i < 4; ++i) {
        if (m_choices[i]->isChecked())
            return i;
    }
    // No visible choice checked, for example with every caption empty, also gives -1.
    return -1;
}

int TRangeModifierForm::SpinValue() const
{
    return m_spin->value();
}

QString TRangeModifierForm::EditText() const
{
    return m_edit->text();
}

void TRangeModifierForm::placeChoices(bool twoColumns)
{
    // Each button is taken out first so a switch between one row and two columns never leaves it
    // in two cells.
    for (QRadioButton *b : m_choices)
        m_choiceGrid->removeWidget(b);
    for (int i = 0; i < 4; ++i) {
        // Two columns: 0 to (0,0), 1 to (0,1), 2 to (1,0), 3 to (1,1); one row: column i.
        if (twoColumns)
            m_choiceGrid->addWidget(m_choices[i], i / 2, i % 2);
        else
            m_choiceGrid->addWidget(m_choices[i], 0, i);
    }
}

void TRangeModifierForm::showEvent(QShowEvent *event)
{
    // Reset on every show so an OK from an earlier showing is not reported again.
    m_ok = false;
    m_from->setFocus();
    QDialog::showEvent(event);
}

void TRangeModifierForm::hideEvent(QHideEvent *event)
{
    // Values stay in the widgets after hiding, so the answers are still readable after the dialog
    // closed.
    hideExtras();
    QDialog::hideEvent(event);
}

void TRangeModifierForm::hideExtras()
{
    for (QRadioButton *b : m_choices)
        b->hide();
    // The colour bar is hidden as a whole, taking its label and button with it.
    for (QWidget *w : {static_cast<QWidget *>(m_checkBox), static_cast<QWidget *>(m_spinLabel),
                       static_cast<QWidget *>(m_spin), static_cast<QWidget *>(m_editLabel),
                       static_cast<QWidget *>(m_edit), m_colorBar})
        w->hide();
}

} // namespace Mq::Editing::Range::Dialogs
