#include "ui/LogView.h"

#include "common/AsciiCase.h"
#include "ui/LogErrorMarks.h"
#include "ui/LogFindBar.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace zeltorav::ui {

namespace {

constexpr int textMargin = 3;
const QColor errorColor(0xC0, 0x00, 0x00);

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Rules out, without decoding them, the lines that cannot hold a text of ASCII characters, case ignored:
// most lines of a long log. A line with other characters is always decoded, as case folding may match one
// of them (the Kelvin sign is a k).
class AsciiPrefilter {
public:
    explicit AsciiPrefilter(const QString& text)
        : ascii_(std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })),
          pattern_(ascii_ ? text.toStdString() : std::string()), searcher_(pattern_.begin(), pattern_.end())
    {
    }
    AsciiPrefilter(const AsciiPrefilter&) = delete;
    AsciiPrefilter& operator=(const AsciiPrefilter&) = delete;

    bool rulesOut(std::string_view line) const
    {
        if (!ascii_ || std::any_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; }))
            return false;
        return std::search(line.begin(), line.end(), searcher_) == line.end();
    }

private:
    struct FoldedHash {
        std::size_t operator()(char c) const { return std::hash<char>()(upperCaseAscii(c)); }
    };
    struct FoldedEqual {
        bool operator()(char a, char b) const { return upperCaseAscii(a) == upperCaseAscii(b); }
    };

    bool ascii_;
    std::string pattern_;
    std::boyer_moore_horspool_searcher<std::string::const_iterator, FoldedHash, FoldedEqual> searcher_;
};

// A part of the log as the clipboard holds it. The lines it covers never change, so the text is made only
// when it is asked for, from the log as long as the log is there.
class SelectionText : public QMimeData {
public:
    SelectionText(LogView& log, LogView::Position from, LogView::Position to) : log_(&log), from_(from), to_(to) {}

    QStringList formats() const override { return {plainText()}; }
    bool hasFormat(const QString& type) const override { return type == plainText(); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type != plainText() || log_.isNull())
            return {};
        return log_->textBetween(from_, to_);
    }

private:
    static QString plainText() { return QStringLiteral("text/plain"); }

    QPointer<LogView> log_;
    LogView::Position from_;
    LogView::Position to_;
};

}  // namespace

LogView::LogView(QWidget* parent)
    : QAbstractScrollArea(parent), marks_(new LogErrorMarks(lines_, this)), findBar_(new LogFindBar(this))
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    connect(marks_, &LogErrorMarks::lineRequested, this, [this](std::size_t line) { scrollToLine(line); });
    connect(findBar_, &LogFindBar::findRequested, this, [this](const QString& text, bool backward) {
        find(text, backward);
        showMatches();
    });
    connect(findBar_, &LogFindBar::textTyped, this, [this](const QString& text) {
        findAsTyped(text);
        showMatches();
    });
    connect(findBar_, &LogFindBar::closed, this, [this] {
        placeChildren();
        setFocus(Qt::OtherFocusReason);
    });
    placeChildren();
}

LogView::~LogView() = default;

void LogView::appendLine(std::string_view line, LogLines::Kind kind)
{
    lines_.append(line, kind);
}

void LogView::showEnd()
{
    updateScrollBars();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
    marks_->update();
}

void LogView::clear()
{
    lines_ = LogLines();
    anchor_ = caret_ = {};
    updateScrollBars();
    viewport()->update();
    marks_->update();
}

void LogView::findNext(bool backward)
{
    if (findBar_->text().isEmpty()) {
        openFindBar();
        return;
    }
    find(findBar_->text(), backward);
    showMatches();
}

void LogView::showMatches()
{
    const Matches matches = matchesOf(findBar_->text());
    findBar_->showMatch(hasSelection() ? matches.before : 0, matches.total);
}

void LogView::moveCaretToEnd()
{
    const Position end = lines_.empty() ? Position{} : Position{lines_.count() - 1, lineLength(lines_.count() - 1)};
    updateScrollBars();
    moveCaret(end, false);
    horizontalScrollBar()->setValue(0);
    marks_->update();
}

QString LogView::line(std::size_t index) const
{
    return fromUtf8(lines_.line(index));
}

QString LogView::text() const
{
    std::string bytes;
    for (std::size_t i = 0; i < lines_.count(); ++i) {
        bytes += lines_.line(i);
        bytes += '\n';
    }
    return QString::fromStdString(bytes);
}

std::size_t LogView::firstVisibleLine() const
{
    return std::size_t(verticalScrollBar()->value());
}

QPoint LogView::pointOf(Position position) const
{
    position = clamped(position);
    const int y = int(qint64(position.line) - qint64(firstVisibleLine())) * lineHeight() + lineHeight() / 2;
    if (lines_.empty())
        return {textMargin, y};
    QTextLayout layout;
    layOut(layout, position.line);
    const int x = int(layout.lineAt(0).cursorToX(int(position.column)));
    return {x + textMargin - horizontalScrollBar()->value(), y};
}

int LogView::visibleLineCount() const
{
    return std::max(1, viewport()->height() / lineHeight());
}

QString LogView::selectedText() const
{
    return textBetween(std::min(anchor_, caret_), std::max(anchor_, caret_));
}

QString LogView::textBetween(Position from, Position to) const
{
    from = clamped(from);
    to = clamped(to);
    if (to <= from)
        return {};
    if (from.line == to.line)
        return line(from.line).mid(from.column, to.column - from.column);
    std::string bytes;
    for (std::size_t i = from.line + 1; i < to.line; ++i) {
        bytes += lines_.line(i);
        bytes += '\n';
    }
    return line(from.line).mid(from.column) + u'\n' + QString::fromStdString(bytes) + line(to.line).left(to.column);
}

void LogView::select(Position anchor, Position caret)
{
    anchor_ = clamped(anchor);
    moveCaret(caret, true);
}

void LogView::selectAll()
{
    anchor_ = {};
    caret_ = lines_.empty() ? Position{} : Position{lines_.count() - 1, lineLength(lines_.count() - 1)};
    viewport()->update();
    copyToSelectionClipboard();
}

void LogView::copy()
{
    offerSelection(QClipboard::Clipboard);
}

bool LogView::find(const QString& text, bool backward)
{
    if (text.isEmpty() || lines_.empty())
        return false;
    const Position from = backward ? std::min(anchor_, caret_) : std::max(anchor_, caret_);
    const std::size_t count = lines_.count();
    const AsciiPrefilter prefilter(text);
    // Once round the whole log, back to the line the search started in, whose other part comes last.
    for (std::size_t step = 0; step <= count; ++step) {
        const std::size_t index = backward ? (from.line + count - step % count) % count : (from.line + step) % count;
        if (prefilter.rulesOut(lines_.line(index)))
            continue;
        const QString content = line(index);
        qsizetype found = -1;
        if (!backward)
            found = content.indexOf(text, step == 0 ? from.column : 0, Qt::CaseInsensitive);
        else if (step > 0)
            found = content.lastIndexOf(text, -1, Qt::CaseInsensitive);
        else if (from.column > 0)
            found = content.lastIndexOf(text, from.column - 1, Qt::CaseInsensitive);
        if (found >= 0) {
            anchor_ = {index, found};
            caret_ = {index, found + text.size()};
            ensureVisible(caret_, true);
            copyToSelectionClipboard();
            return true;
        }
    }
    // An earlier match left selected would read as found.
    anchor_ = caret_ = std::min(anchor_, caret_);
    viewport()->update();
    return false;
}

LogView::Matches LogView::matchesOf(const QString& text) const
{
    Matches matches;
    if (text.isEmpty())
        return matches;
    const Position selected = std::min(anchor_, caret_);
    const AsciiPrefilter prefilter(text);
    for (std::size_t index = 0; index < lines_.count(); ++index) {
        if (prefilter.rulesOut(lines_.line(index)))
            continue;
        const QString content = line(index);
        for (qsizetype found = content.indexOf(text, 0, Qt::CaseInsensitive); found >= 0;
             found = content.indexOf(text, found + text.size(), Qt::CaseInsensitive)) {
            ++matches.total;
            matches.before += Position{index, found} <= selected;
        }
    }
    return matches;
}

bool LogView::findAsTyped(const QString& text)
{
    anchor_ = caret_ = std::min(anchor_, caret_);
    return find(text);
}

bool LogView::nextError(bool backward)
{
    const auto& starts = lines_.errorStarts();
    if (starts.empty())
        return false;
    std::size_t start = 0;
    if (backward) {
        const std::size_t before = std::min(anchor_, caret_).line;
        const auto found = std::lower_bound(starts.begin(), starts.end(), before);
        start = found == starts.begin() ? starts.back() : *(found - 1);
    } else {
        const std::size_t after = std::max(anchor_, caret_).line;
        const auto found = std::upper_bound(starts.begin(), starts.end(), after);
        start = found == starts.end() ? starts.front() : *found;
    }
    // The report runs from its first line over the error lines that follow, up to the next report.
    const auto& errors = lines_.errorLines();
    auto last = std::lower_bound(errors.begin(), errors.end(), start);
    const auto startsReport = [&](std::size_t line) { return std::binary_search(starts.begin(), starts.end(), line); };
    while (last + 1 != errors.end() && *(last + 1) == *last + 1 && !startsReport(*(last + 1)))
        ++last;
    anchor_ = {start, 0};
    caret_ = {*last, lineLength(*last)};
    scrollToLine(start);
    ensureVisible(caret_);
    ensureVisible(anchor_);
    copyToSelectionClipboard();
    return true;
}

void LogView::saveTo(const QString& path) const
{
    QSaveFile file(path);
    const auto fail = [&] {
        throw std::runtime_error("Cannot save the log to " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    std::string buffer;
    constexpr std::size_t flushAt = std::size_t(1) << 20;
    for (std::size_t i = 0; i < lines_.count(); ++i) {
        buffer += lines_.line(i);
        buffer += "\r\n";
        if (buffer.size() >= flushAt || i + 1 == lines_.count()) {
            if (file.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size()))
                fail();
            buffer.clear();
        }
    }
    if (!file.commit())
        fail();
}

void LogView::openFindBar()
{
    if (hasSelection() && anchor_.line == caret_.line && findBar_->text().isEmpty())
        findBar_->setText(selectedText());
    findBar_->open();
    placeChildren();
}

void LogView::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Log As"),
                                                      QStringLiteral("zeltorav.log"),
                                                      QStringLiteral("Text files (*.log *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    try {
        saveTo(path);
    } catch (const std::exception& error) {
        QMessageBox box(QMessageBox::Critical, window()->windowTitle(), QString::fromStdString(error.what()),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void LogView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const int height = lineHeight();
    const std::size_t first = firstVisibleLine();
    const int dx = horizontalScrollBar()->value();
    const Position from = std::min(anchor_, caret_);
    const Position to = std::max(anchor_, caret_);
    const int top = event->rect().top() / height;
    const int bottom = event->rect().bottom() / height;
    for (int row = top; row <= bottom; ++row) {
        const std::size_t index = first + std::size_t(row);
        if (index >= lines_.count())
            break;
        QTextLayout layout;
        layOut(layout, index);
        const QPointF origin(textMargin - dx, row * height);
        QVector<QTextLayout::FormatRange> selection;
        if (from != to && from.line <= index && index <= to.line) {
            QTextLayout::FormatRange range;
            range.start = int(index == from.line ? from.column : 0);
            range.length = int((index == to.line ? to.column : layout.text().size()) - range.start);
            range.format.setBackground(colours.color(QPalette::Highlight));
            range.format.setForeground(colours.color(QPalette::HighlightedText));
            selection.push_back(range);
            // A selection that goes on past the line's end takes its line break along.
            if (index < to.line) {
                const qreal end = layout.lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(origin.x() + end, origin.y(), charWidth(), height),
                                 colours.color(QPalette::Highlight));
            }
        }
        painter.setPen(lines_.isError(index) ? errorColor : colours.color(QPalette::Text));
        layout.draw(&painter, origin, selection);
        if (index == caret_.line && hasFocus() && !hasSelection())
            layout.drawCursor(&painter, origin, int(caret_.column));
    }
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeChildren();
    updateScrollBars();
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateScrollBars();
        viewport()->update();
    }
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        openFindBar();
        return;
    }
    if (event->matches(QKeySequence::FindNext) || event->matches(QKeySequence::FindPrevious)) {
        if (findBar_->text().isEmpty())
            openFindBar();
        else
            findNext(event->matches(QKeySequence::FindPrevious));
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    const std::size_t last = lines_.empty() ? 0 : lines_.count() - 1;
    Position to = caret_;
    switch (event->key()) {
    case Qt::Key_F8: nextError(extend); return;
    case Qt::Key_Escape:
        if (!findBar_->isVisible())
            return QAbstractScrollArea::keyPressEvent(event);
        findBar_->hide();
        placeChildren();
        return;
    case Qt::Key_Up: to.line = to.line > 0 ? to.line - 1 : 0; break;
    case Qt::Key_Down: to.line = std::min(last, to.line + 1); break;
    case Qt::Key_PageUp: to.line -= std::min(to.line, std::size_t(visibleLineCount())); break;
    case Qt::Key_PageDown: to.line = std::min(last, to.line + std::size_t(visibleLineCount())); break;
    case Qt::Key_Home: to = control ? Position{} : Position{to.line, 0}; break;
    case Qt::Key_End:
        to.line = control ? last : to.line;
        to.column = lines_.empty() ? 0 : lineLength(to.line);
        break;
    case Qt::Key_Left:
        if (to.column > 0)
            --to.column;
        else if (to.line > 0)
            to = {to.line - 1, lineLength(to.line - 1)};
        break;
    case Qt::Key_Right:
        if (!lines_.empty() && to.column < lineLength(to.line))
            ++to.column;
        else if (to.line < last)
            to = {to.line + 1, 0};
        break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    moveCaret(to, extend);
    if (extend)
        copyToSelectionClipboard();
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton)
        return;
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    dragging_ = true;
    moveCaret(positionAt(event->position().toPoint()), event->modifiers().testFlag(Qt::ShiftModifier));
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        moveCaret(positionAt(event->position().toPoint()), true);
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        copyToSelectionClipboard();
    }
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || lines_.empty())
        return;
    const Position at = positionAt(event->position().toPoint());
    const QString content = line(at.line);
    qsizetype start = at.column;
    qsizetype end = at.column;
    while (start > 0 && isWordCharacter(content[start - 1]))
        --start;
    while (end < content.size() && isWordCharacter(content[end]))
        ++end;
    select({at.line, start}, {at.line, end});
    copyToSelectionClipboard();
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuLog"));
    QAction* copyAction = menu.addAction(QStringLiteral("&Copy"), this, &LogView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addAction(QStringLiteral("Select &All"), this, &LogView::selectAll)->setShortcut(QKeySequence::SelectAll);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Find..."), this, &LogView::openFindBar)->setShortcut(QKeySequence::Find);
    const bool anyError = !lines_.errorStarts().empty();
    QAction* next = menu.addAction(QStringLiteral("&Next Error"), this, [this] { nextError(false); });
    next->setShortcut(QKeySequence(Qt::Key_F8));
    next->setEnabled(anyError);
    QAction* previous = menu.addAction(QStringLiteral("&Previous Error"), this, [this] { nextError(true); });
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    previous->setEnabled(anyError);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Save As..."), this, &LogView::saveAs)->setEnabled(!lines_.empty());
    menu.addAction(QStringLiteral("C&lear"), this, &LogView::clear)->setEnabled(!lines_.empty());
    menu.exec(event->globalPos());
}

void LogView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void LogView::scrollContentsBy(int, int)
{
    viewport()->update();
}

int LogView::lineHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int LogView::charWidth() const
{
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

void LogView::updateScrollBars()
{
    const int rows = visibleLineCount();
    QScrollBar& vertical = *verticalScrollBar();
    const std::size_t count = lines_.count();
    vertical.setRange(0,
                      int(std::min<std::size_t>(INT_MAX, count > std::size_t(rows) ? count - std::size_t(rows) : 0)));
    vertical.setPageStep(rows);
    QScrollBar& horizontal = *horizontalScrollBar();
    const qint64 width = qint64(lines_.widest()) * charWidth() + 2 * textMargin;
    horizontal.setRange(0, int(std::clamp<qint64>(width - viewport()->width(), 0, INT_MAX)));
    horizontal.setPageStep(viewport()->width());
    horizontal.setSingleStep(charWidth());
}

void LogView::placeChildren()
{
    const int barHeight = findBar_->isVisible() ? findBar_->sizeHint().height() : 0;
    setViewportMargins(0, 0, LogErrorMarks::stripWidth, barHeight);
    const QRect port = viewport()->geometry();
    marks_->setGeometry(port.right() + 1, port.top(), LogErrorMarks::stripWidth, port.height());
    findBar_->setGeometry(port.left(), port.bottom() + 1, port.width() + LogErrorMarks::stripWidth, barHeight);
    updateScrollBars();
}

void LogView::layOut(QTextLayout& layout, std::size_t index) const
{
    layout.setText(line(index));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(8.0 * charWidth());
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

LogView::Position LogView::positionAt(const QPoint& point) const
{
    if (lines_.empty())
        return {};
    const qint64 row = point.y() < 0 ? -1 : point.y() / lineHeight();
    const qint64 index = std::clamp<qint64>(qint64(firstVisibleLine()) + row, 0, qint64(lines_.count()) - 1);
    QTextLayout layout;
    layOut(layout, std::size_t(index));
    const qreal x = point.x() - textMargin + horizontalScrollBar()->value();
    return {std::size_t(index), layout.lineAt(0).xToCursor(x)};
}

LogView::Position LogView::clamped(Position position) const
{
    if (lines_.empty())
        return {};
    position.line = std::min(position.line, lines_.count() - 1);
    position.column = std::clamp<qsizetype>(position.column, 0, lineLength(position.line));
    return position;
}

qsizetype LogView::lineLength(std::size_t index) const
{
    return line(index).size();
}

void LogView::moveCaret(Position to, bool extend)
{
    caret_ = clamped(to);
    if (!extend)
        anchor_ = caret_;
    ensureVisible(caret_);
    viewport()->update();
}

void LogView::ensureVisible(Position position, bool centred)
{
    QScrollBar& vertical = *verticalScrollBar();
    const auto first = std::size_t(vertical.value());
    const auto rows = std::size_t(visibleLineCount());
    if (centred && (position.line < first || position.line >= first + rows))
        vertical.setValue(int(position.line - std::min(position.line, rows / 2)));
    else if (position.line < first)
        vertical.setValue(int(position.line));
    else if (position.line >= first + rows)
        vertical.setValue(int(position.line + 1 - rows));
    QScrollBar& horizontal = *horizontalScrollBar();
    const int x = pointOf(position).x() + horizontal.value();
    const int width = viewport()->width();
    if (x < horizontal.value())
        horizontal.setValue(std::max(0, x - width / 3));
    else if (x > horizontal.value() + width - charWidth())
        horizontal.setValue(x - width + width / 3);
    viewport()->update();
}

void LogView::scrollToLine(std::size_t line)
{
    const auto rows = std::size_t(visibleLineCount());
    verticalScrollBar()->setValue(int(line - std::min(line, rows / 3)));
    viewport()->update();
}

void LogView::offerSelection(QClipboard::Mode mode)
{
    if (hasSelection())
        QApplication::clipboard()->setMimeData(
            new SelectionText(*this, std::min(anchor_, caret_), std::max(anchor_, caret_)), mode);
}

void LogView::copyToSelectionClipboard()
{
    if (QApplication::clipboard()->supportsSelection())
        offerSelection(QClipboard::Selection);
}

}  // namespace zeltorav::ui
