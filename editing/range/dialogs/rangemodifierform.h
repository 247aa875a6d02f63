// SPDX-License-Identifier: GPL-3.0-or-later
// TRangeModifierForm: the one From/To range dialog that each range command configures before it
// shows it modally: captions, the initial range, and at most a few extra controls (a check box,
// three or four choices, a number, a text, a colour from the main window's colour items). The
// command reads the answer afterwards and does the work itself.
//
// Configure after SetupForm and before exec(); hiding the dialog hides every extra again. The
// colour items handed to EnableColorButton stay the caller's and must outlive the showing; the
// popup holds copies. GUI thread only.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Editing::Range::Dialogs {

class TRangeModifierForm final : public QDialog
{
public:
    explicit TRangeModifierForm(QWidget *parent = nullptr);

    // Captions, spin bounds 0..Count - 1, "Number of subtitles:" with the count, the initial
    // range (the overview selection or current..last); the chosen colour is cleared.
    void SetupForm(const QString &caption, const QString &groupCaption,
                   const Core::TMemManager &document);
    void EnableCheckBox(const QString &caption);
    // The three alignment choices in one row, the first checked.
    void EnableRadioButtons();
    // The same with the commands' captions; an empty caption hides its choice.
    void EnableAlignButtons(const QString &caption1, const QString &caption2,
                            const QString &caption3);
    // Four choices in two columns, the first checked.
    void EnableFourChoiceButtons(const QString &caption1, const QString &caption2,
                                 const QString &caption3, const QString &caption4);
    void EnableSpinEdit(const QString &caption, int value);
    void EnableEditBox(const QString &caption, const QString &text);
    // The colour button showing current; its popup copies items (separators as separators,
    // "FormatColorApplyToSubtitle" left out). current may be null.
    void EnableColorButton(const QString &caption, const QList<QAction *> &items, QAction *current);

    // The answer.
    bool OK() const { return m_ok; }
    int From() const;
    int To() const;
    bool Checked() const;
    // 0..3: the checked choice; -1 when no choices were enabled since SetupForm. Readable after
    // the dialog closed, as are the other answers.
    int Choice() const;
    int SpinValue() const;
    QString EditText() const;
    // The caller's colour item the subtitler picked; null when none was picked.
    QAction *ChosenColour() const { return m_chosen; }

    // For tests and screenshots: the colour popup.
    QMenu *ColorMenu() const { return m_colorMenu; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeChoices(bool twoColumns);
    void hideExtras();
    void showColour(QAction *item);

    QGroupBox *m_group;
    QLabel *m_count;
    QGridLayout *m_choiceGrid;
    QRadioButton *m_choices[4];
    QCheckBox *m_checkBox;
    QLabel *m_spinLabel;
    QSpinBox *m_spin;
    QLabel *m_editLabel;
    QLineEdit *m_edit;
    QWidget *m_colorBar;
    QLabel *m_colorLabel;
    QToolButton *m_colorButton;
    QMenu *m_colorMenu;
    QSpinBox *m_from;
    QSpinBox *m_to;
    bool m_ok = false;
    bool m_choicesEnabled = false;
    QPointer<QAction> m_chosen;
};

} // namespace Mq::Editing::Range::Dialogs
