// The keypad table against what is made from it: the key buttons and the keyboard map.

#include "keypad_table.h"
#include "main_window.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

// The key write a press left in the queue: its coil, or on the graphic display its bit of the key mask.
int pressed_key(const KeyQueue& q) {
    if (q.key_pending() != 0)
        return q.key_count() == 1 && q.key_bits()[0] == 1 ? q.key_coil() - kFirstKeyCoil : -1;
    const std::uint32_t mask = q.key_bits()[0] | (q.key_bits()[1] << 8) | (q.key_bits()[2] << 16);
    for (int bit = 0; bit < kKeyMaskBits; ++bit)
        if (mask == (1u << bit)) return bit;
    return -1;
}

TEST(KeypadTable, KeysAreDistinctWithinTheirKeypadAndInTheMask) {
    QSet<QString> ids;
    QSet<int> keys; // keypad * 100 + number
    for (const PanelKey& key : panel_keys()) {
        SCOPED_TRACE(key.id);
        EXPECT_FALSE(ids.contains(QLatin1String(key.id)));
        ids.insert(QLatin1String(key.id));
        const int in_pad = static_cast<int>(key.keypad) * 100 + key.number;
        EXPECT_FALSE(keys.contains(in_pad)) << "two buttons for one key of a keypad";
        keys.insert(in_pad);
        EXPECT_LT(key.number, kKeyMaskBits);
        EXPECT_EQ(panel_key(key.id), &key);
        EXPECT_TRUE(is_keypad(static_cast<std::uint8_t>(key.keypad)));
        EXPECT_FALSE(QImage(QString::fromLatin1(key.face)).isNull()) << "no face picture";
    }
    EXPECT_EQ(panel_key("SpeedButton0"), nullptr);
    EXPECT_FALSE(is_keypad(0));
    EXPECT_FALSE(is_keypad(5));
}

// Every key button is the table's: its name, box and face; one keypad shows at a time; a click presses its
// key, as a coil or, on the graphic model, as its bit of the key mask.
TEST(KeypadTable, KeyButtonsAreMadeFromTheTable) {
    TForm1 form;
    LinkState link;
    form.keys().follow(link);
    for (const ControllerModel& model : controller_models()) {
        SCOPED_TRACE(model.code);
        link.model = model.code;
        link.graphic_mode = model.graphic() ? 1 : 0;
        form.buttons_hide(static_cast<std::uint8_t>(model.keypad));
        for (const PanelKey& key : panel_keys()) {
            SCOPED_TRACE(key.id);
            auto* button = form.findChild<QAbstractButton*>(QLatin1String(key.id));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->size(), key.box.size());
            EXPECT_EQ(button->isVisibleTo(&form), key.keypad == model.keypad);
            if (key.keypad != model.keypad) continue;
            form.key_queue() = KeyQueue{};
            button->click();
            EXPECT_EQ(pressed_key(form.key_queue()), key.number);
            EXPECT_EQ(form.key_queue().key_pending(), model.graphic() ? 0 : 1);
        }
    }
    for (const PanelKey& key : panel_keys()) {
        EXPECT_EQ(form.findChild<QWidget*>(QLatin1String(key.id))->pos(), key.box.topLeft()) << key.id;
    }
}

// Every PC key of the table presses its key on every model with that keypad (the held one after the long
// press), and before identification the start keypad's keys.
TEST(KeypadTable, KeyboardMapIsMadeFromTheTable) {
    KeyQueue queue;
    QTimer timer3;
    KeyInput input(queue, timer3);
    LinkState link;
    input.follow(link);
    for (std::uint8_t code = 0; code <= controller_models().size(); ++code) {
        const ControllerModel* model = controller_model(code);
        link.model = code;
        link.graphic_mode = model != nullptr && model->graphic() ? 1 : 0;
        for (const PanelKey& key : panel_keys()) {
            if (key.keypad != keypad_of(model)) continue;
            for (int pc_key : key.pc_keys) {
                if (pc_key == 0) continue;
                SCOPED_TRACE(::testing::Message()
                             << "model " << int(code) << " " << key.id << " vk " << pc_key);
                queue = KeyQueue{};
                input.FormKeyDown(pc_key, false);
                EXPECT_EQ(timer3.isActive(), key.held);
                if (key.held) input.Timer3Timer();
                EXPECT_EQ(pressed_key(queue), key.number);
            }
        }
    }
}

} // namespace
