#pragma once
// The panel's commands, one row each: the PC keys that give it, its place on the control strip or in the
// magnifier's menu, its line in the help window, its button and key on the replay bar, whether it acts on the
// panel that has the focus or on the whole line, and its handler. The keyboard, the strip, the menu, the help
// window and the replay bar are all made from this table and dispatch by id.
//
// Adding a command: a name in CommandId, a row with its handler in panel_commands.cpp, and its test.

#include <array>
#include <span>

namespace zenir {

class KeyInput;
class ReplayDriver;

enum class CommandId {
    Help,
    Settings,
    Border,
    Minimise,
    Close,
    NextAddress,
    PreviousAddress,
    NextUnit,
    PreviousUnit,
    Copy,
    Monitor,
    Scan,
    View,
    ClockSync,
    ScaleUp,
    ScaleDown,
    ScaleReset,
    AddDevice,
    ReplayPreviousFault,
    ReplayPreviousChange,
    ReplayPlay,
    ReplayNextChange,
    ReplayNextFault,
    ReplayStart,
    ReplayEnd,
};

// What a command acts on: the panel that has the focus (its device, its window), or the line with all its
// panels (the one link monitor, the scan, the replay).
enum class CommandScope { Panel, Line };

// Where a command was given.
enum class CommandSource { Key, Strip, Menu, Button };

// What a handler acts through: the panel's keys (its key queue, its link state and its window's functions)
// or the replay's driver. Only the one its row needs is set.
struct CommandContext {
    KeyInput* keys = nullptr;
    ReplayDriver* replay = nullptr;
    CommandSource source = CommandSource::Key;
    bool alt = false; // Alt was held with the key
};

struct PanelCommand {
    CommandId id;
    CommandScope scope;
    // PC keys of the panel's window: a Windows virtual-key code (0: none), the Qt keys that give it with Ctrl
    // held (0: none), and whether held Alt leaves the key to the system (Alt+F4).
    int code = 0;
    std::array<int, 2> ctrl_keys{};
    bool not_with_alt = false;
    // The help window's line: the key's name, what it does, its group (lines of a group stand together;
    // 0: the window's caption, -1: no line) and the numbers of its two labels.
    const char* name = nullptr;
    const char* help = nullptr;
    int group = -1;
    std::array<int, 2> labels{};
    // The control strip's icon that gives it (0 the leftmost, -1 none), and its entry in the magnifier's menu
    // (nullptr: none).
    int strip_icon = -1;
    const char* menu = nullptr;
    // The replay bar: its button's name (nullptr: none), the button's standard icon and tool tip, and the key
    // that gives it on the bar and on the replay's panels (a Qt key combination; 0: none).
    const char* button = nullptr;
    int icon = 0;
    const char* tip = nullptr;
    int bar_key = 0;
    void (*run)(const CommandContext&) = nullptr;
};

// Every command, in the help window's order and, for the replay bar, in the order of its buttons and keys.
std::span<const PanelCommand> panel_commands();
const PanelCommand& panel_command(CommandId id);
// The command of a virtual-key code, of a Qt key with Ctrl held, of a strip icon; nullptr for none.
const PanelCommand* command_of_key(int code);
const PanelCommand* command_of_ctrl_key(int qt_key);
const PanelCommand* command_of_strip_icon(int icon);

} // namespace zenir
