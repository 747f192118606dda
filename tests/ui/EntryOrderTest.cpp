/*
 * Checks that the context menu of the files mask switches between name order and version order,
 * and that the choice lasts from one run to the next. A template that writes just the file name
 * turns the saved script into a list of the entries in the order they were processed.
 * useMaskMenu() opens the menu, notes its actions and may trigger one.
 */
#include "tests/ui/MessageBoxAnswerer.h"
#include "tests/ui/WindowFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <string>

namespace {

class EntryOrder : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // These names tell the orders apart. By name V10 comes first, since '0' sorts before '_',
        // then V1 and V2; by version it is 1, 2, 10.
        for (const char* name : {"V2__b.sql", "V10__c.sql", "V1__a.sql"})
            writeFile(filesDir() + name, "");
        openWindow();
        setTemplates("", "-- <nameExt>", "");
        prepareRun(script());
    }

    struct MenuSeen {
        QStringList actions;  // without their '&' and shortcut
        QStringList checked;
    };

    // Opens the files mask's context menu as a right click does and triggers the action that starts with
    // label, or closes the menu when label is empty.
    MenuSeen useMaskMenu(const QString& label)
    {
        MenuSeen seen;
        // Queued before the event is sent, because an open menu holds up sendEvent() in its own
        // event loop. The timer fires inside that loop, while the locals captured by reference are
        // still alive.
        QTimer::singleShot(0, [&] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no context menu";
            QAction* picked = nullptr;
            for (QAction* action : menu->actions()) {
                // Turns a text such as "&Undo\tCtrl+Z" into "Undo".
                const QString text = action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
                if (action->isSeparator())
                    continue;
                seen.actions.append(text);
                if (action->isChecked())
                    seen.checked.append(text);
                if (!label.isEmpty() && text.startsWith(label))
                    picked = action;
            }
            // Closed before the action is triggered, so that the menu's loop can end whatever the
            // action does.
            menu->close();
            if (picked)
                picked->trigger();
        });
        auto& mask = widget<QLineEdit>("edtFilesMask");
        const QPoint inside = mask.rect().center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, mask.mapToGlobal(inside));
        QApplication::sendEvent(&mask, &rightClick);
        return seen;
    }
};

TEST_F(EntryOrder, TheFilesMasksContextMenuChoosesVersionOrderForTheWindowsLife)
{
    // From the second run on the script already exists, and the warning box about it needs an
    // answer.
    const MessageBoxAnswerer boxes;
    const MenuSeen first = useMaskMenu(QString());
    EXPECT_TRUE(first.actions.contains(QStringLiteral("Select All"))) << first.actions.join(", ").toStdString();
    EXPECT_EQ(first.checked, QStringList{QStringLiteral("Order by name")});
    pressGo();
    EXPECT_EQ(readFile(script()), "-- V10__c.sql\r\n-- V1__a.sql\r\n-- V2__b.sql\r\n");

    useMaskMenu(QStringLiteral("Order by version"));
    pressGo();
    EXPECT_EQ(readFile(script()), "-- V1__a.sql\r\n-- V2__b.sql\r\n-- V10__c.sql\r\n");
    const MenuSeen again = useMaskMenu(QString());
    // A size of one shows that picking version order also unchecked name order.
    ASSERT_EQ(again.checked.size(), 1);
    EXPECT_TRUE(again.checked.front().startsWith(QStringLiteral("Order by version")))
        << again.checked.front().toStdString();

    useMaskMenu(QStringLiteral("Order by name"));
    pressGo();
    EXPECT_EQ(readFile(script()), "-- V10__c.sql\r\n-- V1__a.sql\r\n-- V2__b.sql\r\n");
}

}  // namespace
