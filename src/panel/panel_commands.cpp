/*
 * Holds one constant table of commands together with the small handlers its rows point to, and the
 * lookups that find a row by id, key code, Ctrl key or strip icon. A caller finds a row, fills a
 * CommandContext and calls the row's run; the lookups themselves run nothing. Panel handlers go
 * through the context's keys and replay handlers through its replay, and each does nothing when
 * its pointer is null. The lookups return the first row that matches, so row order decides if two
 * rows share a key.
 */
#include "panel_commands.h"

#include "key_input.h"
#include "keypad_table.h"
#include "replay_driver.h"

#include <QStyle>

namespace zenir {

namespace {

// Calling an empty std::function throws, so an action that the window has not set is skipped here.
void call_action(const std::function<void()>& action) {
    if (action) action();
}

// Handlers of the panel's window functions.
template <std::function<void()> KeyActions::*Action> void window_action(const CommandContext& c) {
    // The action is a template argument because run is a plain function pointer and cannot carry a
    // captured value. Each row thus gets its own instance, which picks its member out of actions()
    // at the time of the call.
    if (c.keys) call_action(c.keys->actions().*Action);
}

// Only the strip takes the delayed action; a key, a menu entry or a button minimises at once.
void minimise(const CommandContext& c) {
    // A click on the strip minimises a moment later, after the button's release.
    if (c.keys)
        call_action(c.source == CommandSource::Strip ? c.keys->actions().minimise_soon
                                                     : c.keys->actions().minimise);
}

// Tests its action itself because call_action takes only functions without arguments. Step is +1
// for larger and -1 for smaller; 0 is not an empty step but the request for 100 %, given by
// Ctrl+0.
template <int Step> void scale_step(const CommandContext& c) {
    if (c.keys && c.keys->actions().scale_step) c.keys->actions().scale_step(Step);
}

// Step is the direction: PageUp passes +1 and PageDown -1. What happens at the ends of the address
// range is left to KeyInput.
template <int Step> void step_address(const CommandContext& c) {
    if (c.keys) c.keys->step_address(Step);
}

// Home instantiates this with true for the next unit, End with false for the previous one.
template <bool Next> void select_unit(const CommandContext& c) {
    if (c.keys) c.keys->select_unit(Next);
}

// Puts the request in the same queue that KeyInput holds, instead of calling a window action as
// the neighbouring rows do.
void clock_sync(const CommandContext& c) {
    if (c.keys) c.keys->queue().push_clock_sync();
}

// Uses the context's replay pointer, so a context filled only with keys makes this a no-op.
template <ReplayStep Step> void replay_step(const CommandContext& c) {
    if (c.replay) c.replay->step(Step);
}

// One command both starts and pauses, so the handler passes no wanted state and leaves the driver
// to switch from its present one.
void toggle_play(const CommandContext& c) {
    if (c.replay) c.replay->toggle_play();
}

// The hot keys in the help window's order, then the replay bar's buttons and keys in the bar's order.
// clang-format off
constexpr std::array kCommands = [] {
using enum CommandId;
using enum CommandScope;
// The array's length is deduced from the rows, so a new row needs no count changed, but each
// element must be a PanelCommand. Designated initialisers must follow the order of the struct's
// members, or the table does not compile. A member left out keeps its default, which means "none":
// ReplayStart has no code, no strip icon and no button, only a bar key. Strip icons 0 to 5 belong
// to Settings, Border, Minimise, Close, Monitor and Scan, and must agree with the numbers
// strip_icon() returns.
return std::array{
    PanelCommand{.id = Help, .scope = Line, .code = vk::F1,
                 .name = "F1", .help = "Помощь", .group = 0,
                 .run = &window_action<&KeyActions::show_help>},
    PanelCommand{.id = Settings, .scope = Line, .code = vk::F2,
                 .name = "F2", .help = "показать окно настроек", .group = 1, .labels = {1, 3},
                 .strip_icon = 0, .run = &window_action<&KeyActions::show_settings>},
    PanelCommand{.id = Border, .scope = Panel, .code = vk::F3,
                 .name = "F3", .help = "показать/скрыть рамку окна", .group = 1, .labels = {4, 5},
                 .strip_icon = 1, .run = &window_action<&KeyActions::cycle_border>},
    PanelCommand{.id = Minimise, .scope = Line, .code = vk::F4, .not_with_alt = true,
                 .name = "F4", .help = "свернуть программу на полку", .group = 1, .labels = {6, 7},
                 .strip_icon = 2, .run = &minimise},
    PanelCommand{.id = Close, .scope = Panel, .code = vk::F5,
                 .name = "F5", .help = "закрыть программу", .group = 1, .labels = {8, 9},
                 .strip_icon = 3, .run = &window_action<&KeyActions::close_window>},
    PanelCommand{.id = NextAddress, .scope = Panel, .code = vk::Prior,
                 .name = "PageUp", .help = "след. ID устройства", .group = 2, .labels = {12, 13},
                 .run = &step_address<+1>},
    PanelCommand{.id = PreviousAddress, .scope = Panel, .code = vk::Next,
                 .name = "PageDown", .help = "пред. ID устройства", .group = 2, .labels = {14, 15},
                 .run = &step_address<-1>},
    PanelCommand{.id = NextUnit, .scope = Panel, .code = vk::Home,
                 .name = "Home", .help = "след. Slave (если доступно)", .group = 2, .labels = {16, 17},
                 .run = &select_unit<true>},
    PanelCommand{.id = PreviousUnit, .scope = Panel, .code = vk::End,
                 .name = "End", .help = "пред. Slave (если доступно)", .group = 2, .labels = {18, 19},
                 .run = &select_unit<false>},
    PanelCommand{.id = Copy, .scope = Panel, .code = vk::P,
                 .name = "P (англ.)", .help = "сделать скриншот экрана", .group = 3, .labels = {10, 11},
                 .run = &window_action<&KeyActions::copy_display>},
    PanelCommand{.id = Monitor, .scope = Line, .code = vk::F6,
                 .name = "F6", .help = "монитор связи и журнал обмена", .group = 4, .labels = {20, 21},
                 .strip_icon = 4, .run = &window_action<&KeyActions::toggle_monitor>},
    PanelCommand{.id = Scan, .scope = Line, .code = vk::F7,
                 .name = "F7", .help = "поиск устройств на линии", .group = 4, .labels = {22, 23},
                 .strip_icon = 5, .run = &window_action<&KeyActions::show_scan>},
    PanelCommand{.id = View, .scope = Panel, .code = vk::F8,
                 .name = "F8", .help = "вид графического экрана", .group = 4, .labels = {24, 25},
                 .run = &window_action<&KeyActions::toggle_view>},
    PanelCommand{.id = ClockSync, .scope = Panel, .code = vk::F9,
                 .name = "F9", .help = "синхронизация часов", .group = 4, .labels = {26, 27},
                 .run = &clock_sync},
    PanelCommand{.id = ScaleUp, .scope = Panel, .ctrl_keys = {Qt::Key_Plus, Qt::Key_Equal},
                 .name = "Ctrl+Плюс", .help = "увеличить масштаб", .group = 5, .labels = {28, 29},
                 .run = &scale_step<+1>},
    PanelCommand{.id = ScaleDown, .scope = Panel, .ctrl_keys = {Qt::Key_Minus, Qt::Key_Underscore},
                 .name = "Ctrl+Минус", .help = "уменьшить масштаб", .group = 5, .labels = {30, 31},
                 .run = &scale_step<-1>},
    PanelCommand{.id = ScaleReset, .scope = Panel, .ctrl_keys = {Qt::Key_0, Qt::Key_ParenRight},
                 .name = "Ctrl+0", .help = "масштаб 100 %", .group = 5, .labels = {32, 33},
                 .run = &scale_step<0>},
    PanelCommand{.id = AddDevice, .scope = Line, .ctrl_keys = {Qt::Key_N, 0},
                 .name = "Ctrl+N", .help = "добавить устройство", .group = 5, .labels = {34, 35},
                 .menu = "Добавить устройство", .run = &window_action<&KeyActions::add_device>},

    PanelCommand{.id = ReplayPreviousFault, .scope = Line,
                 .button = "previous_fault", .icon = QStyle::SP_MediaSkipBackward,
                 .tip = "Предыдущий сбой связи (Ctrl+Влево)", .bar_key = (Qt::CTRL | Qt::Key_Left).toCombined(),
                 .run = &replay_step<ReplayStep::PreviousFault>},
    PanelCommand{.id = ReplayPreviousChange, .scope = Line,
                 .button = "previous_change", .icon = QStyle::SP_MediaSeekBackward,
                 .tip = "Предыдущее изменение экрана (Влево)", .bar_key = Qt::Key_Left,
                 .run = &replay_step<ReplayStep::PreviousChange>},
    PanelCommand{.id = ReplayPlay, .scope = Line,
                 .button = "play", .icon = QStyle::SP_MediaPlay,
                 .tip = "Пуск / пауза (Пробел)", .bar_key = Qt::Key_Space,
                 .run = &toggle_play},
    PanelCommand{.id = ReplayNextChange, .scope = Line,
                 .button = "next_change", .icon = QStyle::SP_MediaSeekForward,
                 .tip = "Следующее изменение экрана (Вправо)", .bar_key = Qt::Key_Right,
                 .run = &replay_step<ReplayStep::NextChange>},
    PanelCommand{.id = ReplayNextFault, .scope = Line,
                 .button = "next_fault", .icon = QStyle::SP_MediaSkipForward,
                 .tip = "Следующий сбой связи (Ctrl+Вправо)", .bar_key = (Qt::CTRL | Qt::Key_Right).toCombined(),
                 .run = &replay_step<ReplayStep::NextFault>},
    PanelCommand{.id = ReplayStart, .scope = Line, .bar_key = Qt::Key_Home, .run = &replay_step<ReplayStep::Start>},
    PanelCommand{.id = ReplayEnd, .scope = Line, .bar_key = Qt::Key_End, .run = &replay_step<ReplayStep::End>},
};
}();
// clang-format on

} // namespace

// The span views a constant with static storage, so it and pointers to its rows stay valid for the
// whole run.
std::span<const PanelCommand> panel_commands() {
    return kCommands;
}

// An id without a row gives the first row, Help, so the result is always a valid reference. A new
// CommandId without its row would therefore act as Help.
const PanelCommand& panel_command(CommandId id) {
    for (const PanelCommand& command : kCommands)
        if (command.id == id) return command;
    return kCommands.front();
}

// Code 0 must match nothing: rows such as ScaleUp have no virtual key and hold 0, so without the
// test ScaleUp would be returned for it. Alt is not looked at here; the Minimise row comes back
// either way, and the caller has to apply not_with_alt.
const PanelCommand* command_of_key(int code) {
    for (const PanelCommand& command : kCommands)
        if (code != 0 && command.code == code) return &command;
    return nullptr;
}

// Either of a row's two keys matches, as plus and equals share one key on a US keyboard:
// Qt::Key_Plus and Qt::Key_Equal both give ScaleUp. A zero key is refused because unused places
// hold 0; otherwise it would find Help, the first row. The caller must already know that Ctrl is
// held.
const PanelCommand* command_of_ctrl_key(int qt_key) {
    for (const PanelCommand& command : kCommands)
        if (qt_key != 0 && (command.ctrl_keys[0] == qt_key || command.ctrl_keys[1] == qt_key))
            return &command;
    return nullptr;
}

// The -1 that stands for "no icon" is also what rows without an icon hold, so a negative number is
// refused before comparing; else a click between icons would return Help. Icon 4, for example,
// gives Monitor.
const PanelCommand* command_of_strip_icon(int icon) {
    for (const PanelCommand& command : kCommands)
        if (icon >= 0 && command.strip_icon == icon) return &command;
    return nullptr;
}

} // namespace zenir
