#pragma once

#include "ui/LogLines.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QString>

#include <cstddef>
#include <string_view>

class QTextLayout;

namespace zeltorav::ui {

class LogErrorMarks;
class LogFindBar;

// The run log on screen: read-only, only ever appended to, as long as memory lasts. The lines are kept
// packed (LogLines) and only those in view are laid out and drawn, so a log of millions of lines costs
// little more than its bytes. The lines of failed commands are red, with a mark beside the scroll bar; the
// user selects with the mouse or Shift and the arrow keys, copies, finds (Ctrl+F, F3), jumps from error to
// error (F8, Shift+F8) and saves the log as a text file.
class LogView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // A place in the log: a line and a character of it (in UTF-16 units, as Qt counts).
    struct Position {
        std::size_t line = 0;
        qsizetype column = 0;
        friend auto operator<=>(const Position&, const Position&) = default;
    };

    explicit LogView(QWidget* parent = nullptr);
    ~LogView() override;

    // Adds a line at the end; it shows at the next showEnd or repaint.
    void appendLine(std::string_view line, LogLines::Kind kind = LogLines::Kind::Plain);
    // Fits the scroll bars to the lines appended and scrolls the newest into view.
    void showEnd();
    // Puts the caret at the end of the last line, without a selection, and scrolls it into view.
    void moveCaretToEnd();

    std::size_t lineCount() const { return lines_.count(); }
    QString line(std::size_t index) const;
    // Every line followed by a line break.
    QString text() const;
    const LogLines& lines() const { return lines_; }
    std::size_t firstVisibleLine() const;
    // Where in the viewport the position is drawn: its left edge, half way down its line.
    QPoint pointOf(Position position) const;
    int visibleLineCount() const;

    Position caret() const { return caret_; }
    bool hasSelection() const { return anchor_ != caret_; }
    QString selectedText() const;
    // The text from one position up to another, lines ending in a line break.
    QString textBetween(Position from, Position to) const;
    void select(Position anchor, Position caret);
    void selectAll();
    // Puts the selection on the clipboard; its text is made only when it is pasted, so that copying a
    // million lines costs nothing until then.
    void copy();
    // Selects the next match of text after the selection, or with backward the one before it, wrapping
    // round at the log's end; case is ignored. False, the selection gone, when the log holds no match.
    bool find(const QString& text, bool backward = false);
    // Selects the first match of text from where the selection begins, as the user types it.
    bool findAsTyped(const QString& text);
    // The matches of text in the whole log, case ignored, and how many of them begin up to where the
    // selection begins: the selected match is the before-th of total.
    struct Matches {
        std::size_t before = 0;
        std::size_t total = 0;
    };
    Matches matchesOf(const QString& text) const;
    // Finds the text of the find bar again, or opens the bar when it holds none.
    void findNext(bool backward);
    // Selects the next failed command's report after the selection, or the one before it, wrapping round.
    // False when no command failed.
    bool nextError(bool backward = false);
    // Writes every line followed by CR LF, as the program's other files are written; the file is replaced
    // only once it is complete. Throws std::runtime_error naming the file and the reason.
    void saveTo(const QString& path) const;

public slots:
    void openFindBar();
    // Forgets every line.
    void clear();
    // Asks for a file name and saves the log there; a failure is shown in an error box.
    void saveAs();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int lineHeight() const;
    int charWidth() const;
    void updateScrollBars();
    void placeChildren();
    void layOut(QTextLayout& layout, std::size_t index) const;
    Position positionAt(const QPoint& point) const;
    Position clamped(Position position) const;
    qsizetype lineLength(std::size_t index) const;
    // Moves the caret, keeping the selection's other end when extending.
    void moveCaret(Position to, bool extend);
    void ensureVisible(Position position, bool centred = false);
    void scrollToLine(std::size_t line);
    void offerSelection(QClipboard::Mode mode);
    void copyToSelectionClipboard();
    // Says in the find bar which match of how many is selected.
    void showMatches();

    LogLines lines_;
    Position anchor_;
    Position caret_;
    bool dragging_ = false;
    LogErrorMarks* marks_;
    LogFindBar* findBar_;
};

}  // namespace zeltorav::ui
