#pragma once

#include "generator/EntryOrder.h"

#include <QObject>

class QLineEdit;
class QPoint;

namespace zeltorav::ui {

// The order of the entries, chosen in the files mask's context menu below the edit's own actions, where the
// window's controls stay as they are. The choice lasts as long as the window: nothing typed into it is kept.
class EntryOrderMenu : public QObject {
public:
    // Becomes a child of the mask's edit.
    explicit EntryOrderMenu(QLineEdit& mask);

    EntryOrder order() const { return order_; }

private:
    void showMenu(const QPoint& position);

    QLineEdit& mask_;
    EntryOrder order_ = EntryOrder::Name;
};

}  // namespace zeltorav::ui
