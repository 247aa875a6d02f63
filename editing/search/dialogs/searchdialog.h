// SPDX-License-Identifier: GPL-3.0-or-later
// The find and the replace dialog: modeless windows holding Unicode search and replace texts,
// the direction (find dialog only), match case and whole word. They only report the buttons; the
// main window's search commands do the searching. GUI thread only.
#pragma once

#include <editing/search/searchengine.h>

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Mq::Editing::Search {

class SearchDialog final : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Find, Replace };
    SearchDialog(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString findText() const;
    void setFindText(const QString &text);
    QString replaceText() const;
    void setReplaceText(const QString &text);
    // The replace dialog has no direction: down is reported.
    SearchOptions options() const;
    void setOptions(const SearchOptions &options);

signals:
    void findNext();
    void replaceOne();
    void replaceAll();
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    Kind m_kind;
    QLineEdit *m_find;
    QLineEdit *m_replace = nullptr;
    QRadioButton *m_up = nullptr;
    QRadioButton *m_down = nullptr;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QPushButton *m_findNext;
};

} // namespace Mq::Editing::Search
