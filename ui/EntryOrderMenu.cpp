#include "ui/EntryOrderMenu.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>

#include <array>
#include <memory>

namespace zeltorav::ui {

namespace {

struct OrderChoice {
    EntryOrder order;
    const char* label;
};

constexpr std::array<OrderChoice, 2> orderChoices{{
    {EntryOrder::Name, "Order by &name"},
    {EntryOrder::Version, "Order by &version (V2 before V10, V13 before V13.1)"},
}};

}  // namespace

EntryOrderMenu::EntryOrderMenu(QLineEdit& mask) : QObject(&mask), mask_(mask)
{
    mask_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&mask_, &QWidget::customContextMenuRequested, this, &EntryOrderMenu::showMenu);
}

void EntryOrderMenu::showMenu(const QPoint& position)
{
    const std::unique_ptr<QMenu> menu(mask_.createStandardContextMenu());
    menu->addSeparator();
    auto* const choices = new QActionGroup(menu.get());
    for (const auto& choice : orderChoices) {
        QAction* const action = menu->addAction(QString::fromLatin1(choice.label));
        action->setCheckable(true);
        action->setChecked(choice.order == order_);
        choices->addAction(action);
        connect(action, &QAction::triggered, this, [this, order = choice.order] { order_ = order; });
    }
    menu->exec(mask_.mapToGlobal(position));
}

}  // namespace zeltorav::ui
