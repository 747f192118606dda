#pragma once

#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

// What a message box showed while it was open.
struct SeenMessageBox {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    Qt::TextFormat textFormat;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality;
    bool hasParent;
};

// Answers the modal message boxes that open while it exists: records each one, lets the test look
// at the world while the box is still open, then presses OK.
class MessageBoxAnswerer : public QObject {
public:
    using WhileOpen = std::function<void(const QMessageBox&)>;

    explicit MessageBoxAnswerer(WhileOpen whileOpen = {});

    const std::vector<SeenMessageBox>& seen() const { return seen_; }

private:
    void answerOpenBox();

    WhileOpen whileOpen_;
    QTimer poll_;
    std::vector<SeenMessageBox> seen_;
};
