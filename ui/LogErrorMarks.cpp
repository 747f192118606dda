#include "ui/LogErrorMarks.h"

#include "ui/LogLines.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zeltorav::ui {

namespace {

const QColor markColor(0xD0, 0x00, 0x00);

}  // namespace

LogErrorMarks::LogErrorMarks(const LogLines& lines, QWidget* parent) : QWidget(parent), lines_(lines)
{
    setObjectName(QStringLiteral("errorMarks"));
    setCursor(Qt::PointingHandCursor);
}

int LogErrorMarks::markY(std::size_t line) const
{
    if (lines_.empty())
        return 0;
    return int(double(line) / double(lines_.count()) * height());
}

void LogErrorMarks::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const std::size_t count = lines_.count();
    if (lines_.errorLines().empty() || height() <= 0)
        return;
    // One test per row of pixels, however many lines failed: a row is marked when it covers an error line.
    for (int y = 0; y < height(); ++y) {
        const auto first = std::size_t(double(y) / height() * count);
        const auto last = std::max(first + 1, std::size_t(double(y + 1) / height() * count));
        if (lines_.anyErrorIn(first, last))
            painter.fillRect(QRect(1, std::max(0, y - 1), width() - 2, 3), markColor);
    }
}

void LogErrorMarks::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || lines_.empty() || height() <= 0)
        return;
    const double share = std::clamp(event->position().y() / height(), 0.0, 1.0);
    emit lineRequested(std::min(lines_.count() - 1, std::size_t(share * double(lines_.count()))));
}

}  // namespace zeltorav::ui
