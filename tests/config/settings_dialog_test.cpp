// The settings dialog: number fields, lists, snapshot and its buttons, and the settings-apply step behind
// them.

#include "config_fixture.h"
#include "line_tokens.h"
#include "runtime_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zenir::test {
namespace {

void type_into(QWidget* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

TEST(SpinEdit, LimitsTypedValuesOnLeavingAndProgramValuesAtOnce) {
    TForm4 d;
    SpinEdit* timeout = d.SpinEdit1;
    timeout->setValue(5000);
    EXPECT_EQ(timeout->value(), 1500);
    timeout->setValue(0);
    EXPECT_EQ(timeout->value(), 50);

    struct Typed {
        const char* keys;
        const char* shown;
        int value;
    };
    const Typed cases[] = {
        {"1999", "1500", 1500},  // above the range: the maximum
        {"7", "50", 50},         // below the range: the minimum
        {"-", "50", 50},         // no number: the minimum
        {"12345", "1234", 1234}, // at most four characters
        {"3a0b0", "300", 300},   // letters are not taken
    };
    for (const Typed& c : cases) {
        type_into(timeout->findChild<QLineEdit*>(), QString::fromLatin1(c.keys));
        leave(timeout);
        EXPECT_EQ(timeout->value(), c.value) << c.keys;
        EXPECT_EQ(timeout->text(), QString::fromLatin1(c.shown)) << c.keys;
    }
    d.SpinEdit3->setValue(300);
    EXPECT_EQ(d.SpinEdit3->value(), 247);
    d.SpinEdit2->stepBy(20);
    EXPECT_EQ(d.SpinEdit2->value(), 15);
}

TEST(SettingsDialog, ControlsStartAsDesigned) {
    TForm4 d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(d.size(), QSize(384, 305));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.SpinEdit3->geometry(), QRect(208, 40, 41, 22));
    EXPECT_EQ(d.ComboBox1->geometry(), QRect(104, 73, 65, 21));
    EXPECT_EQ(d.Button1->geometry(), QRect(304, 264, 65, 25));
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("COM1"));
    EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(d.ComboBox3->currentText(), QStringLiteral("Четный"));
    EXPECT_EQ(d.ComboBox4->currentText(), QStringLiteral("1"));
    EXPECT_EQ(d.SpinEdit1->value(), 100);
    EXPECT_EQ(d.SpinEdit2->value(), 5);
    EXPECT_EQ(d.SpinEdit3->value(), 1);
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label14"))->text(), QStringLiteral("Версия: 1.61"));
    EXPECT_EQ(d.Label5->font().pixelSize(), 16);
    EXPECT_TRUE(d.Label12->font().bold());

    // Tab order: walk the focus chain and keep the first visit of each control.
    const std::vector<QWidget*> order = {d.SpinEdit3, d.ComboBox1, d.ComboBox2, d.ComboBox3,
                                         d.ComboBox4, d.SpinEdit1, d.SpinEdit2, d.Button3,
                                         d.Button2,   d.Button1,   d.Button4,   d.CheckBox1};
    std::vector<QWidget*> seen;
    QWidget* w = d.SpinEdit3;
    for (int i = 0; i < 100 && seen.size() < order.size(); ++i, w = w->nextInFocusChain())
        for (QWidget* c : order)
            if ((w == c || c->isAncestorOf(w)) && std::find(seen.begin(), seen.end(), c) == seen.end())
                seen.push_back(c);
    EXPECT_EQ(seen, order);
}

TEST(SettingsDialog, PortListInUpperCaseWithoutSelection) {
    TForm4 d;
    d.fill_ports({QStringLiteral("com2"), QStringLiteral("COM10")});
    EXPECT_EQ(d.ComboBox1->count(), 2);
    EXPECT_EQ(d.ComboBox1->itemText(0), QStringLiteral("COM2"));
    EXPECT_EQ(d.ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(d.selected_port().isEmpty());

    // Typing selects the entry it names; other text leaves no selection and stays in upper case.
    type_into(d.ComboBox1->lineEdit(), QStringLiteral("com10"));
    EXPECT_EQ(d.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("COM10"));
    type_into(d.ComboBox1->lineEdit(), QStringLiteral("com9"));
    EXPECT_EQ(d.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("COM9"));
}

using Dialog = ConfigFixture;

TEST_F(Dialog, BackAfterAChangeRestoresTheSnapshot) {
    dialog.ComboBox1->setCurrentIndex(1);
    dialog.show();
    EXPECT_EQ(dialog.snap_port, 1);
    EXPECT_EQ(dialog.snap_speed, 5);
    dialog.ComboBox1->setCurrentIndex(2);
    dialog.ComboBox2->setCurrentIndex(8);
    dialog.SpinEdit3->setValue(9);
    dialog.CheckBox1->setChecked(false);
    dialog.Button1->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(dialog.ComboBox2->currentIndex(), 5);
    EXPECT_EQ(dialog.SpinEdit3->value(), 1);
    EXPECT_FALSE(dialog.CheckBox1->isChecked()); // not part of the snapshot
    EXPECT_TRUE(events.empty());                 // the link is untouched
}

TEST_F(Dialog, NoSelectionIsKeptAs255AndPutBack) {
    dialog.show(); // the port list has no selection after filling
    EXPECT_EQ(dialog.snap_port, 255);
    dialog.ComboBox1->setCurrentIndex(2);
    dialog.Button1Click();
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), -1);
}

TEST_F(Dialog, DefaultsThenBackRestoresEveryField) {
    dialog.ComboBox1->setCurrentIndex(2);
    dialog.ComboBox2->setCurrentIndex(0);
    dialog.ComboBox3->setCurrentIndex(2);
    dialog.ComboBox4->setCurrentIndex(1);
    dialog.SpinEdit1->setValue(700);
    dialog.SpinEdit2->setValue(12);
    dialog.SpinEdit3->setValue(42);
    dialog.CheckBox1->setChecked(false);
    dialog.show();

    dialog.Button3->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(dialog.ComboBox2->currentIndex(), 5);
    EXPECT_EQ(dialog.ComboBox3->currentIndex(), 1);
    EXPECT_EQ(dialog.ComboBox4->currentIndex(), 0);
    EXPECT_EQ(dialog.SpinEdit1->value(), 100);
    EXPECT_EQ(dialog.SpinEdit2->value(), 5);
    EXPECT_EQ(dialog.SpinEdit3->value(), 1);
    EXPECT_FALSE(dialog.CheckBox1->isChecked());

    dialog.Button1->click();
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 2);
    EXPECT_EQ(dialog.ComboBox2->currentIndex(), 0);
    EXPECT_EQ(dialog.ComboBox3->currentIndex(), 2);
    EXPECT_EQ(dialog.ComboBox4->currentIndex(), 1);
    EXPECT_EQ(dialog.SpinEdit1->value(), 700);
    EXPECT_EQ(dialog.SpinEdit2->value(), 12);
    EXPECT_EQ(dialog.SpinEdit3->value(), 42);
}

TEST_F(Dialog, ApplyThenBackKeepsTheNewSpeedInUseAndInTheFile) {
    // Settings applies at once, as when polling is halted.
    dialog.Settings = [this] {
        state.apply_settings = 1;
        settings_apply_step(targets);
    };
    dialog.ComboBox1->setCurrentIndex(0);
    dialog.show();
    dialog.ComboBox2->setCurrentIndex(static_cast<int>(BaudRate::br115200));
    dialog.Button2->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.Button1->click();
    EXPECT_EQ(dialog.ComboBox2->currentIndex(), 5);
    EXPECT_EQ(port.baud, BaudRate::br115200);
    EXPECT_TRUE(port.connected());
    EXPECT_TRUE(file_bytes().contains("\r\nbr115200\r\n"));
}

TEST_F(Dialog, OkAppliesAndHidesCloseBoxOnlyHides) {
    int calls = 0;
    dialog.Settings = [&] { ++calls; };
    dialog.show();
    dialog.Button4->click();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    dialog.SpinEdit3->setValue(77);
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.SpinEdit3->value(), 77);
    EXPECT_EQ(calls, 1);
}

class ApplyStep : public ConfigFixture {
protected:
    void SetUp() override {
        dialog.ComboBox1->setCurrentIndex(1);
        dialog.ComboBox2->setCurrentIndex(static_cast<int>(BaudRate::br57600));
        dialog.ComboBox3->setCurrentIndex(static_cast<int>(Parity::paNone));
        dialog.ComboBox4->setCurrentIndex(static_cast<int>(StopBits::sb2));
        dialog.SpinEdit1->setValue(250);
        dialog.SpinEdit2->setValue(9);
        dialog.SpinEdit3->setValue(17);
        dialog.CheckBox1->setChecked(false);
        state.dev_id = 3;
        state.next_dev_id = 8; // chosen with PageUp, not yet taken over
        state.id_change = 1;
        state.apply_settings = 1;
        state.need_ident = 0;
        state.key_pending = 1;
        state.key_sent = 1;
        state.caption_base = QStringLiteral("Дистанционный экран. ЗЕНИР - Тарлон");
    }
};

TEST_F(ApplyStep, RunsItsStepsInOrderAndTakesTheFieldsAsTheyAreNow) {
    settings_apply_step(targets);
    EXPECT_EQ(events, (Events{"timer1 stop", "interval 250", "close", "open COM3", "caption"}));
    EXPECT_EQ(file_bytes(), QByteArray("9\r\n17\r\nCOM3\r\nbr57600\r\npaNone\r\nsb2\r\n250"));
    EXPECT_EQ(state.dev_id, 17);
    EXPECT_EQ(state.next_dev_id, 17); // the PageUp address is replaced
    EXPECT_EQ(port.Port, QStringLiteral("COM3"));
    EXPECT_EQ(port.baud, BaudRate::br57600);
    EXPECT_EQ(port.parity, Parity::paNone);
    EXPECT_EQ(port.stop_bits, StopBits::sb2);
    EXPECT_EQ(state.status_text, QStringLiteral("ID=17, COM3, BR=57600, PA=Нет, SB=2"));
    EXPECT_EQ(state.apply_settings, 0);
    EXPECT_EQ(state.id_change, 0);
    EXPECT_EQ(state.need_ident, 1);
    EXPECT_EQ(state.filter_on, 0);
    EXPECT_EQ(state.key_pending, 0);
    EXPECT_EQ(state.key_sent, 0);
    EXPECT_EQ(caption, QStringLiteral("Дистанционный экран. ЗЕНИР - Тарлон. ID=17"));
}

TEST_F(ApplyStep, AppliedFileReadsBackForEveryToken) {
    for (int i = 0; i <= static_cast<int>(BaudRate::br256000); ++i) {
        dialog.ComboBox2->setCurrentIndex(i);
        dialog.ComboBox3->setCurrentIndex(i % 3);
        dialog.ComboBox4->setCurrentIndex(i % 2);
        settings_apply_step(targets);

        TForm4 fresh;
        fresh.fill_ports({QStringLiteral("COM1"), QStringLiteral("COM3")});
        FakePort other(events);
        SettingsTargets back = targets;
        SettingsTargets reread{state,
                               other,
                               fresh,
                               boxes,
                               back.set_poll_interval,
                               back.timer1_stop,
                               back.show_status_line,
                               back.set_caption};
        Load_settings(reread);
        EXPECT_EQ(other.baud, port.baud);
        EXPECT_EQ(other.parity, port.parity);
        EXPECT_EQ(other.stop_bits, port.stop_bits);
        EXPECT_EQ(other.Port, QStringLiteral("COM3"));
        EXPECT_EQ(fresh.ComboBox2->currentIndex(), i);
        EXPECT_EQ(fresh.SpinEdit1->value(), 250);
        EXPECT_EQ(fresh.SpinEdit2->value(), 9);
        EXPECT_EQ(fresh.SpinEdit3->value(), 17);
        EXPECT_TRUE(boxes.notices.empty());
    }
}

TEST_F(ApplyStep, ListsWithoutSelectionKeepTheSettingInUse) {
    port.Port = QStringLiteral("COM10");
    port.baud = BaudRate::br4800;
    port.parity = Parity::paOdd;
    port.stop_bits = StopBits::sb1;
    for (QComboBox* box : {dialog.ComboBox1, dialog.ComboBox2, dialog.ComboBox3, dialog.ComboBox4})
        box->setCurrentIndex(-1);
    settings_apply_step(targets);
    EXPECT_EQ(file_bytes(), QByteArray("9\r\n17\r\nCOM10\r\nbr4800\r\npaOdd\r\nsb1\r\n250"));
    EXPECT_EQ(port.Port, QStringLiteral("COM10"));
    EXPECT_EQ(port.baud, BaudRate::br4800);
    EXPECT_EQ(state.status_text, QStringLiteral("ID=17, COM10, BR=4800, PA=Не четный, SB=1"));
}

TEST_F(ApplyStep, PortThatCannotOpenStopsTheStep) {
    port.fail_open = true;
    EXPECT_THROW(settings_apply_step(targets), EComPort);
    EXPECT_EQ(events, (Events{"timer1 stop", "interval 250", "close", "open COM3"}));
    EXPECT_EQ(state.apply_settings, 1);
    EXPECT_EQ(state.id_change, 1);
    EXPECT_EQ(state.need_ident, 0);
    EXPECT_EQ(state.key_pending, 1);
    EXPECT_TRUE(caption.isEmpty());
    EXPECT_FALSE(port.connected());
    EXPECT_TRUE(file_bytes().endsWith("250")); // written before the port
}

TEST_F(ApplyStep, FileThatCannotBeWrittenStopsTheStep) {
    write_file("5\r\n1\r\nCOM1\r\nbr19200\r\npaEven\r\nsb1\r\n100");
    const QByteArray before = file_bytes();
    state.exe_dir = dir.path() + QStringLiteral("/missing-dir/");
    try {
        settings_apply_step(targets);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.text(), io_msg::kAccessDenied);
    }
    EXPECT_EQ(events, (Events{"timer1 stop", "interval 250", "close"}));
    EXPECT_EQ(state.apply_settings, 1);
    EXPECT_EQ(state.dev_id, 3);
    state.exe_dir = dir.path() + QLatin1Char('/');
    EXPECT_EQ(file_bytes(), before);
}

} // namespace
} // namespace zenir::test
