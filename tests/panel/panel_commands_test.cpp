// The table of the panel's commands against what is made from it: the keys, the control strip and its
// menu, the help window and the replay bar, each giving a command by its id.

#include "help_window.h"
#include "key_input.h"
#include "panel_commands.h"
#include "panel_layout.h"
#include "replay_bar.h"
#include "scripted_timeline.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// Each way of giving a command gives at most one: a key, a key with Ctrl, an icon, a label of the help
// window, a button and a key of the replay bar. Every command can be given one way at least.
TEST(PanelCommands, EachKeyIconLabelAndButtonGivesOneCommand) {
    QSet<int> codes, ctrl_keys, icons, labels, bar_keys;
    QSet<QString> buttons;
    QSet<int> ids;
    const auto once = [](QSet<int>& seen, int value) {
        if (value == 0) return;
        EXPECT_FALSE(seen.contains(value)) << value;
        seen.insert(value);
    };
    for (const PanelCommand& command : panel_commands()) {
        SCOPED_TRACE(int(command.id));
        once(ids, int(command.id) + 1);
        once(codes, command.code);
        for (int key : command.ctrl_keys)
            once(ctrl_keys, key);
        once(icons, command.strip_icon + 1);
        for (int label : command.labels)
            once(labels, label);
        once(bar_keys, command.bar_key);
        if (command.button) {
            EXPECT_FALSE(buttons.contains(QLatin1String(command.button)));
            buttons.insert(QLatin1String(command.button));
            EXPECT_NE(command.tip, nullptr);
        }
        EXPECT_EQ(command.group >= 0, command.name != nullptr && command.help != nullptr);
        EXPECT_TRUE(command.code || command.ctrl_keys[0] || command.strip_icon >= 0 || command.menu ||
                    command.button || command.bar_key)
            << "a command nothing gives";
        EXPECT_EQ(&panel_command(command.id), &command);
    }
    EXPECT_EQ(ids.size(), qsizetype(panel_commands().size()));
}

// The strip's six icons give the commands of their rows; between and around them a click gives none.
TEST(PanelCommands, StripIconsAreTheirRowsCommands) {
    const struct {
        int x, y;
        int icon;
    } cases[] = {{2, 2, 0},    {20, 20, 0},   {21, 10, -1}, {24, 10, -1}, {25, 2, 1},
                 {66, 10, 2},  {71, 20, 3},   {94, 2, 4},   {112, 20, 4}, {117, 2, 5},
                 {135, 20, 5}, {136, 10, -1}, {10, 1, -1},  {10, 21, -1}, {1, 10, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(strip_icon(c.x, c.y), c.icon) << c.x << "," << c.y;
    const CommandId expected[] = {CommandId::Settings, CommandId::Border,  CommandId::Minimise,
                                  CommandId::Close,    CommandId::Monitor, CommandId::Scan};
    for (int icon = 0; icon < kStripIcons; ++icon) {
        const PanelCommand* command = command_of_strip_icon(icon);
        ASSERT_NE(command, nullptr) << icon;
        EXPECT_EQ(command->id, expected[icon]) << icon;
    }
    EXPECT_EQ(command_of_strip_icon(-1), nullptr);
    EXPECT_EQ(command_of_strip_icon(kStripIcons), nullptr);
}

// A command given by the strip, its menu or a key runs the same handler; only minimising waits for the end of
// the strip's click.
TEST(PanelCommands, StripMenuAndKeysRunTheSameHandler) {
    KeyQueue queue;
    QTimer timer3;
    std::vector<std::string> calls;
    KeyActions actions;
    actions.show_settings = [&] { calls.push_back("settings"); };
    actions.minimise = [&] { calls.push_back("minimise"); };
    actions.minimise_soon = [&] { calls.push_back("minimise soon"); };
    actions.add_device = [&] { calls.push_back("add device"); };
    KeyInput keys(queue, timer3, actions);
    const struct {
        CommandId id;
        CommandSource source;
        const char* call;
    } cases[] = {
        {CommandId::Settings, CommandSource::Strip, "settings"},
        {CommandId::Settings, CommandSource::Key, "settings"},
        {CommandId::Minimise, CommandSource::Strip, "minimise soon"},
        {CommandId::Minimise, CommandSource::Key, "minimise"},
        {CommandId::AddDevice, CommandSource::Menu, "add device"},
        {CommandId::ReplayPlay, CommandSource::Key, nullptr}, // no replay here: nothing
    };
    for (const auto& c : cases) {
        calls.clear();
        keys.run(c.id, c.source);
        EXPECT_EQ(calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << int(c.id);
    }
    keys.run(CommandId::ClockSync, CommandSource::Key);
    EXPECT_TRUE(queue.rtc_sync());
}

// The replay bar's buttons and keys are its rows': each button with its tip, each key on the bar and for
// the panel's window, then the speeds' keys 1 to 5.
TEST(PanelCommands, ReplayBarIsMadeFromItsRows) {
    ScriptedTimeline timeline;
    ReplayDriver driver{timeline};
    ReplayBar bar(driver, [](std::size_t) { return std::int64_t{0}; });
    QList<QKeySequence> keys;
    qsizetype buttons = 0;
    for (const PanelCommand& command : panel_commands()) {
        if (command.button) {
            ++buttons;
            const auto* button = bar.findChild<QToolButton*>(QLatin1String(command.button));
            ASSERT_NE(button, nullptr) << command.button;
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(command.tip));
        }
        if (command.bar_key) keys << QKeySequence(command.bar_key);
    }
    EXPECT_EQ(bar.findChildren<QToolButton*>().size(), buttons);
    for (int speed = 1; speed <= 5; ++speed)
        keys << QKeySequence(Qt::Key_0 + speed);
    QList<QKeySequence> taken;
    for (const QAction* action : bar.key_actions())
        taken << action->shortcut();
    EXPECT_EQ(taken, keys);
}

// The help window lists every hot key of the table with its text, one line each, above its close button;
// the key that opens it is named in its caption.
TEST(PanelCommands, HelpWindowListsEveryHotKey) {
    TForm3 help;
    const int close_top = help.findChild<QPushButton*>(QStringLiteral("Button1"))->y();
    QSet<int> rows;
    for (const PanelCommand& key : panel_commands()) {
        if (key.group < 0) continue; // the replay bar's
        const QString name = QString::fromUtf8(key.name);
        SCOPED_TRACE(name.toStdString());
        if (key.group == 0) {
            EXPECT_EQ(help.windowTitle(), QString::fromUtf8(key.help) + " (" + name + ")");
            continue;
        }
        auto* label = help.findChild<QLabel*>(QStringLiteral("Label%1").arg(key.labels[0]));
        auto* text = help.findChild<QLabel*>(QStringLiteral("Label%1").arg(key.labels[1]));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(label->text(), name + " -");
        EXPECT_EQ(text->text(), QString::fromUtf8(key.help));
        EXPECT_EQ(label->y(), text->y());
        EXPECT_LT(label->geometry().right(), text->x());
        EXPECT_FALSE(rows.contains(label->y())) << "two keys on one line";
        rows.insert(label->y());
        EXPECT_LE(label->geometry().bottom(), close_top);
    }
    for (const char* name : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "PageUp", "PageDown",
                             "Home", "End", "Ctrl+Плюс", "Ctrl+Минус", "Ctrl+0"}) {
        bool listed = false;
        for (const PanelCommand& key : panel_commands())
            listed =
                listed || (key.name != nullptr && QString::fromUtf8(key.name) == QString::fromUtf8(name));
        EXPECT_TRUE(listed) << name;
    }
}

} // namespace
