#pragma once

#include <QWidget>

#include <cstddef>

class QLabel;
class QLineEdit;

namespace zeltorav::ui {

// The strip under the run log where the user types what to find, found as it is typed: Enter and F3 find
// the next match, Shift+Enter and Shift+F3 the one before, Esc closes the strip.
class LogFindBar : public QWidget {
    Q_OBJECT

public:
    explicit LogFindBar(QWidget* parent);

    QString text() const;
    void setText(const QString& text);
    // Shows the strip with its text selected, ready to be typed over.
    void open();
    // Says beside the text which match of how many is selected ("k of n"), or that the text is nowhere.
    void showMatch(std::size_t index, std::size_t total);

signals:
    void findRequested(const QString& text, bool backward);
    // The text has changed as the user typed.
    void textTyped(const QString& text);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* edit_;
    QLabel* status_;
};

}  // namespace zeltorav::ui
