#pragma once

#include <QWidget>

#include <cstddef>

namespace zeltorav::ui {

class LogLines;

// The strip beside the log's scroll bar with a red mark where failed commands' reports stand in the whole
// log; a click on the strip asks for the line at that height.
class LogErrorMarks : public QWidget {
    Q_OBJECT

public:
    LogErrorMarks(const LogLines& lines, QWidget* parent);

    static constexpr int stripWidth = 6;
    // The height of the mark at line, in the strip's coordinates.
    int markY(std::size_t line) const;

signals:
    void lineRequested(std::size_t line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const LogLines& lines_;
};

}  // namespace zeltorav::ui
