// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle editor control without its window: the rows of one subtitle with their
// justifications and tag texts, the caret and the selection, the layout arithmetic, tag clean-up,
// word wrap and the editing keys. TSubtitleControl (editing/widgets) paints it and feeds it Qt's
// events; tests drive it with a fixed-width canvas.
//
// Contract: GUI thread only (it measures on a TextCanvas). The canvases are borrowed and must
// outlive the model or be reset to null. Rows are kept at MaxLineCount except transiently while an
// owner rebuilds them with ClearLines and InsertLineAt. Every edit runs the word wrap and the tag
// clean-up before it returns, so painting never changes the model. The callbacks are called
// synchronously from inside the operation that caused them; they must not re-enter an edit.
#pragma once

#include "editoptions.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace Mq::Core {
class TextCanvas;
}

namespace Mq::Editing::Control {

// Index errors of the control, with the texts the program has always shown.
class EControlError final : public std::runtime_error
{
public:
    explicit EControlError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A snapshot around editing steps.
struct TEditState
{
    QString SelText;
    int CaretX = 0;
    int CaretY = 0;
    QPoint Anchor;
    QPoint End;
};

// Asked about one row: whether it breaks the line rules and by how many characters it is too
// long. Set by the main window (its check rules); none means never too long.
using LineWrapCallBack =
    std::function<void(const QString &line, bool &tooLong, bool closedCaption, int &overCount)>;

class SubtitleControlModel
{
public:
    SubtitleControlModel();

    // ---- Rows, justification, tags ----
    int MaxLineCount() const { return m_maxLineCount; }
    // Resets the rows to that many empty ones.
    void SetMaxLineCount(int count);
    const QStringList &Lines() const { return m_lines; }
    int LineCount() const { return int(m_lines.size()); }
    QString Line(int row) const;
    // Replaces one row (the main window writes corrected rows back).
    void SetLine(int row, const QString &text);
    // The rows run together; empty when the control holds no text.
    QString GetText() const;
    // One row per line of text (CR LF, LF or U+2028), cut or padded to MaxLineCount; clears the
    // selection and sets Modified.
    void SetLines(const QString &text);
    // Shows a stored subtitle: its rows (as SetLines splits them) and tag texts as they are, with
    // no word wrap and no tag clean-up, so that storing them back unedited changes nothing. They
    // stay so (Rewrap leaves them, a moving caret trims no blanks) until an edit touches the rows.
    // Clears the selection and sets Modified.
    void LoadLines(const QString &text, const QStringList &tags);
    // Whether the rows are still as LoadLines put them.
    bool AsLoaded() const { return m_asLoaded; }
    // Empties the row list (to be refilled with InsertLineAt).
    void ClearLines();
    // Throws "Line count out of bounds, too many lines!" when the control is full.
    void InsertLineAt(int row, const QString &text);
    // 1 left, 2 centred, 3 right, 4 centred block; 0 (a zero-filled record) is taken as 1.
    int LineAlignment(int row) const;
    void SetLineAlignment(int row, int value);
    const QStringList &Tags() const { return m_tags; }
    void SetTags(const QStringList &tags);
    bool ClosedCaption() const { return m_closedCaption; }
    void SetClosedCaption(bool on) { m_closedCaption = on; }
    bool Modified() const { return m_modified; }
    void SetModified(bool value);

    // ---- Options and layout parameters ----
    TSubtitleEditOptions Options() const { return m_options; }
    void SetOptions(TSubtitleEditOptions options);
    bool HasOption(TSubtitleEditOption option) const { return m_options.testFlag(option); }
    int OffsetX() const { return m_offsetX; }
    void SetOffsetX(int value) { m_offsetX = value; }
    int OffsetYPercentage() const { return m_offsetYPercentage; }
    void SetOffsetYPercentage(int value);
    int LineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(int value) { m_lineSpacing = value; }
    int GutterSize() const { return m_gutterSize; }
    void SetGutterSize(int value) { m_gutterSize = value; }
    int SafeAreaPercent() const { return m_safeAreaPercent; }
    void SetSafeAreaPercent(int value) { m_safeAreaPercent = value; }
    int LeftTextIndent() const { return m_leftTextIndent; }
    void SetLeftTextIndent(int percent) { m_leftTextIndent = percent; }
    int RightTextIndent() const { return m_rightTextIndent; }
    void SetRightTextIndent(int percent) { m_rightTextIndent = percent; }
    bool RightToLeft() const { return m_rightToLeft; }
    void SetRightToLeft(bool on) { m_rightToLeft = on; }
    bool AllowNumpad() const { return m_allowNumpad; }
    void SetAllowNumpad(bool on) { m_allowNumpad = on; }

    // The control's size and the canvas its rows are measured on (the control font).
    void SetSize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetCanvas(Core::TextCanvas *canvas) { m_canvas = canvas; }
    Core::TextCanvas *Canvas() const { return m_canvas; }
    void SetAverageCharWidth(int width) { m_averageCharWidth = width; }
    // The picture the line-length rules measure at output size; the rectangle's right edge is its
    // width.
    void SetReferenceCanvas(Core::TextCanvas *canvas, const QRect &rect);

    // ---- Layout ----
    // The rows fill the height down to OffsetYPercentage of it (at most the whole height), with a
    // font of at least half a twelfth of the height; rows too tall for that keep their bottom
    // there (the last two rows always inside) and the top rows leave the control:
    double RowPitch() const; // that bottom / MaxLineCount, at least FontHeight + 2 * LineSpacing
    int FontHeight() const;  // Trunc(bottom / MaxLineCount) - 2 * LineSpacing, or the minimum
    int RowHeight() const;   // font height plus external leading
    int OffsetY() const;     // LineSpacing, less how far the rows rise above the top
    int RowY(int row) const; // Trunc(row * pitch) + OffsetY
    int LeftMarginPixels() const;
    int RightMarginPixels() const;
    // Measuring flags of the rows: italic markers and hidden tag markers as the options say.
    uint8_t MeasureFlags() const;
    // Width of the first count characters of a row; throws "Line count out of bounds! Line=".
    int TextWidth(int row, int count = -1) const;
    int RowBoxX(int row) const; // x of the row's box (justification)
    int RowTextX(int row) const { return RowBoxX(row) + m_gutterSize; }
    // Characters to cut from the end of line before it fits the safe area (0 when it fits).
    int CharsOverSafeArea(const QString &line) const;
    // The same measured on the reference canvas against percent of its width; throws without one.
    int FakeCharactersTooLong(const QString &line, int percent) const;
    // The text position under a point; false outside the rows.
    bool TextPosAt(const QPoint &point, QPoint &pos) const;
    // The shown boxes (window region): non-empty rows, plus the caret row while the caret shows.
    // Empty for a read-only control without text.
    QList<QRect> RegionRects(bool caretShown) const;
    // Pixel x of a column in a row relative to the text start; throws past the row's end + 1.
    int CaretXPix(int column, int row) const;
    // Where the caret is drawn (bar in insert mode, block in overwrite mode).
    QRect CaretRect() const;
    // Whether the caret exists at all (eoPaint and not read-only).
    bool HasCaret() const;

    // ---- Line wrap ----
    void SetLineWrapCallBack(LineWrapCallBack callback) { m_wrapCallBack = std::move(callback); }
    const LineWrapCallBack &WrapCallBack() const { return m_wrapCallBack; }
    // The over-count the line-wrap callback reports for a row (0 without a callback).
    int OverCount(int row) const;
    bool MoveLastWordDown(int row);
    // Wraps every too-long row; returns the number of passes made (for tests and the benchmark).
    int WrapLines();
    // Runs the wrap after something outside the rows changed (size, font, preferences).
    void Rewrap();

    // ---- Caret ----
    int CaretX() const { return m_caretX; }
    int CaretY() const { return m_caretY; }
    QPoint CaretXY() const { return QPoint(m_caretX, m_caretY); }
    void SetCaretX(int column);
    void SetCaretY(int row);
    void SetCaretXY(const QPoint &pos);
    // Offset counted over the rows without separators.
    void SetCaretCharIndex(int offset);
    // Selects the characters from one such offset up to another (Find shows what it found).
    void SetSelCharIndex(int start, int end);

    // ---- Selection ----
    QPoint SelStart() const { return m_selStart; }
    QPoint SelEnd() const { return m_selEnd; }
    void SetSelStart(const QPoint &pos); // anchor and end
    void SetSelEnd(const QPoint &pos);
    bool SelAvail() const;
    QPoint GetBlockBegin() const;
    QPoint GetBlockEnd() const;
    bool InSelection(const QPoint &pos) const;
    QString GetSelText() const; // several rows joined with CR LF
    // Deletes the selection and inserts text at the caret; empty text only deletes.
    void SetSelText(const QString &text);
    void ClearSelection();
    // Deletes the selected text (no-op without one); the caret goes to the join.
    void DeleteSelection();
    // Inserts text (rows separated by CR LF or LF) at the caret and returns where it ends. Extra
    // rows take the place of empty rows; when none is left the rest joins the last row with a
    // blank, so nothing is lost.
    QPoint InsertText(const QString &text);
    void GetEditState(bool withText, TEditState &state) const;

    // ---- Keys (editkeys.cpp) ----
    // Runs an editing or movement key (Qt key code); false when the key is not one of them.
    bool ExecuteKey(int &key, Qt::KeyboardModifiers shift);
    void NextWordPos(QPoint &pos) const;
    void PrevWordPos(QPoint &pos) const;
    // Key down as the control gets it after its owner: the numeric-keypad lock, then ExecuteKey.
    // Returns whether ExecuteKey handled it. keypad marks a key of the numeric keypad.
    bool KeyDown(int &key, Qt::KeyboardModifiers shift, bool keypad, int scanCode);
    // A key-up; auto-repeat releases are no key-ups and must not be passed.
    void KeyUp(int key, bool keypad);
    enum class TypeResult { Nothing, EventOnly, Inserted };
    // A typed character. EventOnly: the owner's key-press event fires but nothing is inserted.
    TypeResult KeyPress(QChar ch);
    int LastScanCode() const { return m_lastScanCode; }
    // Set as soon as a key goes down, before the owner's handlers see it.
    void SetLastScanCode(int code) { m_lastScanCode = code; }
    // Text that arrives without a key-down (input methods) is typed as it is.
    void ClearHandled() { m_handled = false; }
    bool NumericKeypadHeld() const;
    // Steps over '|' next to tag markers so the caret never stops between them (+1 or -1).
    void StepOverTagBars(int direction, int offset = 0);
    // The Enter key refused a split that would have pushed text out (the widget beeps).
    bool LastKeyRefused() const { return m_keyRefused; }

    // ---- Notifications ----
    // After every change of rows or Modified, once per operation.
    std::function<void()> OnChange;
    // After every caret move and every change of what is shown (region, caret kind).
    std::function<void()> OnCaretChanged;

    // Fires OnChange (the drop rules and the owner use it after their own steps).
    void DoChange();

private:
    friend class EditScope;

    void checkRow(int row) const;
    void setRowsOfText(const QString &text);
    void padLines();
    void linesChanged();
    void notifyCaret();
    void rememberState();
    void trimRow(int row);
    QPoint clampSelPoint(const QPoint &pos) const;
    bool moveLastWordDown(int row);
    int wrapRows();
    bool noRowFits() const;
    bool rowFits(int row) const;
    bool askTooLong(const QString &line) const;
    int splitRow(); // Enter: returns -1 when refused
    void deleteRowKeepCount(int row);
    void selectionRule(const QPoint &before, Qt::KeyboardModifiers shift);
    bool keypadCharRefused() const;

    QStringList m_lines;
    QList<int> m_alignment;
    QStringList m_tags;
    bool m_closedCaption = false;
    bool m_modified = false;
    int m_maxLineCount = 12;

    TSubtitleEditOptions m_options = DefaultEditOptions;
    int m_offsetX = 4;
    int m_offsetYPercentage = 100;
    int m_lineSpacing = 2;
    int m_gutterSize = 0;
    int m_safeAreaPercent = 100;
    int m_leftTextIndent = 0;
    int m_rightTextIndent = 0;
    bool m_rightToLeft = false;
    bool m_allowNumpad = true;

    int m_width = 200;
    int m_height = 100;
    int m_averageCharWidth = 8;
    Core::TextCanvas *m_canvas = nullptr;
    Core::TextCanvas *m_referenceCanvas = nullptr;
    QRect m_referenceRect;
    LineWrapCallBack m_wrapCallBack;

    int m_caretX = 0;
    int m_caretY = 0;
    QPoint m_selStart;
    QPoint m_selEnd;

    // Copies of the last state, for Modified.
    QStringList m_lastLines;
    QList<int> m_lastAlignment;
    QPoint m_lastSelStart;
    QPoint m_lastSelEnd;

    // Key state.
    int m_lastScanCode = 0;
    int m_lastKey = 0;
    bool m_lastKeyKeypad = false;
    Qt::KeyboardModifiers m_lastShift;
    bool m_altReleased = false;
    bool m_handled = false;
    bool m_keyRefused = false;
    QSet<int> m_heldKeypadDigits;

    int m_editDepth = 0; // open EditScopes
    int m_caretLock = 0; // caret notices held back while SetCaretXY runs
    bool m_forceModified = false;
    bool m_dirty = false;    // rows changed inside the scope
    bool m_asLoaded = false; // rows untouched since LoadLines
    bool m_wrapping = false;
};

} // namespace Mq::Editing::Control
