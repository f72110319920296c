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
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zenir::test {
namespace {

// Sends real key presses: select all, delete, then the characters one by one. Each passes through
// the field's own limits on length and characters, which QLineEdit::setText would partly bypass.
// Clearing first matters because the callers type several texts into the same field.
void type_into(QWidget* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Delivers a focus-out event straight to the widget, so the leaving logic runs even though the
// window is neither shown nor active. sendEvent handles the event before it returns and does not
// take ownership, so an event on the stack is enough.
void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

TEST(SpinEdit, LimitsTypedValuesOnLeavingAndProgramValuesAtOnce) {
    TForm4 d;
    SpinEdit* timeout = d.timeout_ms_field;
    // A value set by the program is brought into the range at once, with no focus change: 5000
    // becomes 1500 and 0 becomes 50.
    timeout->setValue(5000);
    EXPECT_EQ(timeout->value(), 1500);
    timeout->setValue(0);
    EXPECT_EQ(timeout->value(), 50);

    struct Typed {
        const char* keys;
        const char* shown;
        int value;
    };
    // The cases share one field and run in sequence. "12345" ends as 1234 and not as 1500, which
    // shows that the fifth character is refused while typing, before the range is looked at.
    // "1999" fits the four characters, so it takes the range limit to bring it to 1500.
    const Typed cases[] = {
        {"1999", "1500", 1500},  // above the range: the maximum
        {"7", "50", 50},         // below the range: the minimum
        {"-", "50", 50},         // no number: the minimum
        {"12345", "1234", 1234}, // at most four characters
        {"3a0b0", "300", 300},   // letters are not taken
    };
    for (const Typed& c : cases) {
        // The keys go to the line edit inside the spin field, while the focus-out below goes to
        // the spin field itself, where the limiting is expected to happen.
        type_into(timeout->findChild<QLineEdit*>(), QString::fromLatin1(c.keys));
        leave(timeout);
        EXPECT_EQ(timeout->value(), c.value) << c.keys;
        EXPECT_EQ(timeout->text(), QString::fromLatin1(c.shown)) << c.keys;
    }
    d.address_field->setValue(300);
    EXPECT_EQ(d.address_field->value(), 247);
    // Stepping obeys the maximum too: from the starting value 5, twenty steps up would give 25,
    // and the field stops at 15.
    d.splash_s_field->stepBy(20);
    EXPECT_EQ(d.splash_s_field->value(), 15);
}

TEST(SettingsDialog, ControlsStartAsDesigned) {
    TForm4 d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройки"));
    // The same size is expected again in the long port name test whenever no extra name line is
    // shown.
    EXPECT_EQ(d.size(), QSize(384, 305));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.address_field->geometry(), QRect(208, 40, 41, 22));
    EXPECT_EQ(d.port_list->geometry(), QRect(104, 73, 89, 21)); // wider than designed: port names are long
    EXPECT_EQ(d.back_button->geometry(), QRect(304, 264, 65, 25));
    EXPECT_EQ(d.port_list->currentText(), QStringLiteral("COM1"));
    EXPECT_EQ(d.speed_list->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(d.parity_list->currentText(), QStringLiteral("Четный"));
    EXPECT_EQ(d.stop_bits_list->currentText(), QStringLiteral("1"));
    EXPECT_EQ(d.timeout_ms_field->value(), 100);
    EXPECT_EQ(d.splash_s_field->value(), 5);
    EXPECT_EQ(d.address_field->value(), 1);
    EXPECT_TRUE(d.filter_box->isChecked());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label14"))->text(), QStringLiteral("Версия: 1.61"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label5"))->font().pixelSize(), 16);
    EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("Label12"))->font().bold());

    // Tab order: walk the focus chain and keep the first visit of each control.
    const std::vector<QWidget*> order = {d.address_field,  d.port_list,       d.speed_list,
                                         d.parity_list,    d.stop_bits_list,  d.timeout_ms_field,
                                         d.splash_s_field, d.defaults_button, d.apply_button,
                                         d.back_button,    d.ok_button,       d.filter_box};
    // The focus chain is a ring that also holds labels and the inner edit fields of lists and spin
    // fields. An inner widget counts as its control through isAncestorOf, and a control already
    // seen is skipped. The limit of 100 steps ends the walk if a control is missing from the ring,
    // so the comparison below fails instead of the loop running on.
    std::vector<QWidget*> seen;
    QWidget* w = d.address_field;
    for (int i = 0; i < 100 && seen.size() < order.size(); ++i, w = w->nextInFocusChain())
        for (QWidget* c : order)
            if ((w == c || c->isAncestorOf(w)) && std::find(seen.begin(), seen.end(), c) == seen.end())
                seen.push_back(c);
    EXPECT_EQ(seen, order);
}

TEST(SettingsDialog, PortListInUpperCaseWithoutSelection) {
    TForm4 d;
    d.fill_ports({QStringLiteral("com2"), QStringLiteral("COM10")});
    EXPECT_EQ(d.port_list->count(), 2);
    EXPECT_EQ(d.port_list->itemText(0), QStringLiteral("COM2"));
    // Filling the list selects nothing, so selected_port() is empty until an entry is chosen.
    // Tests that need a port therefore set the index themselves.
    EXPECT_EQ(d.port_list->currentIndex(), -1);
    EXPECT_TRUE(d.selected_port().isEmpty());

    // Typing selects the entry it names; other text leaves no selection and stays in upper case.
    type_into(d.port_list->lineEdit(), QStringLiteral("com10"));
    EXPECT_EQ(d.port_list->currentIndex(), 1);
    EXPECT_EQ(d.port_list->currentText(), QStringLiteral("COM10"));
    // Entry 1 is still selected from the step before, so this also checks that typing over a
    // selected entry drops the selection.
    type_into(d.port_list->lineEdit(), QStringLiteral("com9"));
    EXPECT_EQ(d.port_list->currentIndex(), -1);
    EXPECT_EQ(d.port_list->currentText(), QStringLiteral("COM9"));
}

using Dialog = ConfigFixture;

TEST_F(Dialog, BackAfterAChangeRestoresTheSnapshot) {
    dialog.port_list->setCurrentIndex(1);
    // Showing the window takes the snapshot. The port chosen just before is therefore what Back
    // returns to, and the edits made after this line are what it undoes.
    dialog.show();
    EXPECT_EQ(dialog.snapshot().config.line.port, QStringLiteral("COM3"));
    EXPECT_EQ(dialog.snapshot().config.line.baud, BaudRate::br19200);
    dialog.port_list->setCurrentIndex(2);
    dialog.speed_list->setCurrentIndex(8);
    dialog.address_field->setValue(9);
    dialog.filter_box->setChecked(false);
    dialog.back_button->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.port_list->currentIndex(), 1);
    // List positions follow the BaudRate values, so index 5 is the br19200 found in the snapshot
    // above.
    EXPECT_EQ(dialog.speed_list->currentIndex(), 5);
    EXPECT_EQ(dialog.address_field->value(), 1);
    EXPECT_FALSE(dialog.filter_box->isChecked()); // not part of the snapshot
    // Back changes the controls alone: no close, open or other recorded event may come from it.
    EXPECT_TRUE(events.empty());                  // the link is untouched
}

TEST_F(Dialog, NoPortSelectionIsKeptAndPutBack) {
    dialog.show(); // the port list has no selection after filling
    // Having no selection is a state of its own, held in the snapshot as an empty port name. Back
    // must return to index -1 and not fall to the first entry.
    EXPECT_TRUE(dialog.snapshot().config.line.port.isEmpty());
    dialog.port_list->setCurrentIndex(2);
    dialog.back_clicked();
    EXPECT_EQ(dialog.port_list->currentIndex(), -1);
}

TEST_F(Dialog, DefaultsThenBackRestoresEveryField) {
    // Each list and number field gets a value other than its default before the snapshot is taken.
    // A field that Back forgot would then still show the default and fail below.
    dialog.port_list->setCurrentIndex(2);
    dialog.speed_list->setCurrentIndex(0);
    dialog.parity_list->setCurrentIndex(2);
    dialog.stop_bits_list->setCurrentIndex(1);
    dialog.timeout_ms_field->setValue(700);
    dialog.splash_s_field->setValue(12);
    dialog.address_field->setValue(42);
    dialog.filter_box->setChecked(false);
    dialog.show();

    dialog.defaults_button->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.port_list->currentIndex(), 0);
    EXPECT_EQ(dialog.speed_list->currentIndex(), 5);
    EXPECT_EQ(dialog.parity_list->currentIndex(), 1);
    EXPECT_EQ(dialog.stop_bits_list->currentIndex(), 0);
    EXPECT_EQ(dialog.timeout_ms_field->value(), 100);
    EXPECT_EQ(dialog.splash_s_field->value(), 5);
    EXPECT_EQ(dialog.address_field->value(), 1);
    // The filter box starts out checked, so finding it still unchecked shows that the defaults
    // button leaves it alone.
    EXPECT_FALSE(dialog.filter_box->isChecked());

    // The defaults button takes no new snapshot, so Back goes past the defaults to the values
    // present when the window was shown.
    dialog.back_button->click();
    EXPECT_EQ(dialog.port_list->currentIndex(), 2);
    EXPECT_EQ(dialog.speed_list->currentIndex(), 0);
    EXPECT_EQ(dialog.parity_list->currentIndex(), 2);
    EXPECT_EQ(dialog.stop_bits_list->currentIndex(), 1);
    EXPECT_EQ(dialog.timeout_ms_field->value(), 700);
    EXPECT_EQ(dialog.splash_s_field->value(), 12);
    EXPECT_EQ(dialog.address_field->value(), 42);
}

TEST_F(Dialog, ApplyThenBackKeepsTheNewSpeedInUseAndInTheFile) {
    // Settings applies at once, as when polling is halted.
    QObject::connect(&dialog, &TForm4::applied, [this](const Settings& wanted) {
        // The slot runs inside the click, as sender and receiver share one thread, so the whole
        // step is finished when click() returns. The wanted settings must be stored first because
        // the step reads them from the targets.
        state.apply_settings = true;
        targets.wanted = wanted;
        settings_apply_step(targets);
    });
    dialog.port_list->setCurrentIndex(0);
    dialog.show();
    dialog.speed_list->setCurrentIndex(static_cast<int>(BaudRate::br115200));
    dialog.apply_button->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.back_button->click();
    // Apply does not renew the snapshot either. After Back the list shows 19200 again while the
    // port and the file keep 115200, so the window's contents cannot be taken for the settings in
    // use.
    EXPECT_EQ(dialog.speed_list->currentIndex(), 5);
    EXPECT_EQ(port.line().baud, BaudRate::br115200);
    EXPECT_TRUE(port.connected());
    // The line breaks on both sides make this match a whole line of the file and not part of a
    // longer token.
    EXPECT_TRUE(file_bytes().contains("\r\nbr115200\r\n"));
}

TEST_F(Dialog, OkAppliesAndHidesCloseBoxOnlyHides) {
    int calls = 0;
    // The slot drops the signal's Settings argument, since just the number of applies matters
    // here.
    QObject::connect(&dialog, &TForm4::applied, [&] { ++calls; });
    dialog.show();
    dialog.ok_button->click();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(dialog.isVisible());

    // Closing differs from both buttons: it emits nothing, unlike OK, and it does not put the
    // snapshot back, unlike Back, so the typed 77 stays in the field.
    dialog.show();
    dialog.address_field->setValue(77);
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.address_field->value(), 77);
    EXPECT_EQ(calls, 1);

    // Escape closes it as the close box does, also from inside a list's edit field.
    for (QWidget* focus :
         {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(dialog.speed_list->lineEdit())}) {
        // The previous pass hid the window, so it is shown again before the key is sent. An edit
        // field could swallow Escape itself, hence the second pass with the speed list's field as
        // the target.
        dialog.show();
        dialog.address_field->setValue(78);
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.address_field->value(), 78);
        EXPECT_EQ(calls, 1);
    }
}

// Prepares a pending apply in which the dialog, the link state and the key queue disagree, so a
// test can tell from the result which source was used and which flags were reset. Tests may change
// the dialog further before they run the step.
class ApplyStep : public ConfigFixture {
protected:
    void SetUp() override {
        dialog.port_list->setCurrentIndex(1);
        dialog.speed_list->setCurrentIndex(static_cast<int>(BaudRate::br57600));
        dialog.parity_list->setCurrentIndex(static_cast<int>(Parity::paNone));
        dialog.stop_bits_list->setCurrentIndex(static_cast<int>(StopBits::sb2));
        dialog.timeout_ms_field->setValue(250);
        dialog.splash_s_field->setValue(9);
        dialog.address_field->setValue(17);
        dialog.filter_box->setChecked(false);
        // Three different addresses are in play: 3 in use, 8 requested by key and 17 in the
        // dialog. The step has to end with 17 in both the link state and the key queue.
        state.dev_id = 3;
        keys.push_address(8); // chosen with PageUp, not yet taken over
        state.apply_settings = 1;
        state.need_ident = 0;
        // A key is queued and then taken up for writing, so the step has something to discard:
        // key_pending() is still 1 when the port fails to open and 0 after a complete step.
        keys.push_key(24);
        keys.take_key_write();
        state.caption_base = QStringLiteral("Дистанционный экран. ЗЕНИР - Тарлон");
    }
};

TEST_F(ApplyStep, RunsItsStepsInOrderAndTakesTheFieldsAsTheyAreNow) {
    apply_shown();
    // The order is part of the contract: the timer stops before the port is touched, and the old
    // port closes before the new one opens. The file is written between "close" and "open", which
    // leaves no event here unless the write fails.
    EXPECT_EQ(events, (Events{"timer1 stop", "interval 250", "close", "open COM3", "caption"}));
    // The file holds one value per line: splash time, address, port, speed, parity, stop bits,
    // timeout. Lines are separated by CR LF, with none after the last value.
    EXPECT_EQ(file_bytes(), QByteArray("9\r\n17\r\nCOM3\r\nbr57600\r\npaNone\r\nsb2\r\n250"));
    EXPECT_EQ(state.dev_id, 17);
    EXPECT_EQ(keys.next_dev_id(), 17); // the PageUp address is replaced
    EXPECT_EQ(port.line().port, QStringLiteral("COM3"));
    EXPECT_EQ(port.line().baud, BaudRate::br57600);
    EXPECT_EQ(port.line().parity, Parity::paNone);
    EXPECT_EQ(port.line().stop_bits, StopBits::sb2);
    EXPECT_EQ(state.status_text, QStringLiteral("ID=17, COM3, BR=57600, PA=Нет, SB=2"));
    EXPECT_EQ(state.apply_settings, 0);
    EXPECT_EQ(keys.id_change(), 0);
    // The address has changed, so the device has to be identified anew; the fixture had set this
    // flag to 0.
    EXPECT_EQ(state.need_ident, 1);
    // The filter comes from its check box at apply time but has no line in the file.
    EXPECT_EQ(state.filter_on, 0);
    EXPECT_EQ(keys.key_pending(), 0);
    EXPECT_EQ(keys.key_sent(), 0);
    EXPECT_EQ(caption, QStringLiteral("Дистанционный экран. ЗЕНИР - Тарлон. ID=17"));
}

TEST_F(ApplyStep, AppliedFileReadsBackForEveryToken) {
    // Every speed is applied once, while the remainders cycle through the three parities and two
    // stop bit settings, so each token is written and read back at least once.
    for (int i = 0; i <= static_cast<int>(BaudRate::br256000); ++i) {
        dialog.speed_list->setCurrentIndex(i);
        dialog.parity_list->setCurrentIndex(i % 3);
        dialog.stop_bits_list->setCurrentIndex(i % 2);
        apply_shown();
        // A copy is needed because Load_settings below works on the same port and may set its line
        // again.
        const LineSettings applied = port.line();

        // A new dialog starts with 100, 5 and 1 in its number fields, so the 250, 9 and 17
        // expected below must have come from the file. COM3 is in its list, so no notice about an
        // unknown port is due.
        TForm4 fresh;
        fresh.fill_ports({QStringLiteral("COM1"), QStringLiteral("COM3")});
        SettingsTargets reread = targets_for(state, fresh);
        Load_settings(reread);
        EXPECT_EQ(reread.in_use.config.line, applied);
        EXPECT_EQ(applied.port, QStringLiteral("COM3"));
        EXPECT_EQ(fresh.speed_list->currentIndex(), i);
        EXPECT_EQ(fresh.timeout_ms_field->value(), 250);
        EXPECT_EQ(fresh.splash_s_field->value(), 9);
        EXPECT_EQ(fresh.address_field->value(), 17);
        EXPECT_TRUE(boxes.notices.empty());
    }
}

TEST_F(ApplyStep, ListsWithoutSelectionKeepTheSettingInUse) {
    Settings in_use = dialog.shown();
    in_use.config.line.port = QStringLiteral("COM10");
    in_use.config.line.baud = BaudRate::br4800;
    in_use.config.line.parity = Parity::paOdd;
    in_use.config.line.stop_bits = StopBits::sb1;
    // The selections are cleared after edit(), so the four line values can come from nowhere but
    // the copy passed in here. The numbers 9, 17 and 250 still come from their fields.
    dialog.edit(in_use); // the window edits a copy of the settings in use
    for (QComboBox* box : {dialog.port_list, dialog.speed_list, dialog.parity_list, dialog.stop_bits_list})
        box->setCurrentIndex(-1);
    apply_shown();
    EXPECT_EQ(file_bytes(), QByteArray("9\r\n17\r\nCOM10\r\nbr4800\r\npaOdd\r\nsb1\r\n250"));
    EXPECT_EQ(port.line().port, QStringLiteral("COM10"));
    EXPECT_EQ(port.line().baud, BaudRate::br4800);
    EXPECT_EQ(state.status_text, QStringLiteral("ID=17, COM10, BR=4800, PA=Не четный, SB=1"));
}

TEST_F(ApplyStep, PortThatCannotOpenStopsTheStep) {
    port.fail_open = true;
    EXPECT_THROW(apply_shown(), EComPort);
    EXPECT_EQ(events, (Events{"timer1 stop", "interval 250", "close", "open COM3"}));
    // Whatever follows the opening of the port has not run: the request, the address change and
    // the pending key all stay set. A later apply therefore finds the work still to be done.
    EXPECT_EQ(state.apply_settings, 1);
    EXPECT_EQ(keys.id_change(), 1);
    EXPECT_EQ(state.need_ident, 0);
    EXPECT_EQ(keys.key_pending(), 1);
    EXPECT_TRUE(caption.isEmpty());
    EXPECT_FALSE(port.connected());
    EXPECT_TRUE(file_bytes().endsWith("250")); // written before the port
}

TEST_F(ApplyStep, FileThatCannotBeWrittenIsReportedAndTheSettingsStillTakeEffect) {
    // The folder does not exist, so the write fails. Unlike a port that cannot open, this does not
    // end the step: the error is reported between "close" and "open", and the rest runs as usual.
    store.set_config_file(dir.path() + QStringLiteral("/missing-dir/config"));
    apply_shown();
    EXPECT_EQ(events, (Events{"timer1 stop", "interval 250", "close", "error", "open COM3", "caption"}));
    EXPECT_EQ(boxes.errors, std::vector<QString>{io_msg::kAccessDenied});
    EXPECT_EQ(state.apply_settings, 0);
    EXPECT_EQ(state.dev_id, 17);
    EXPECT_TRUE(port.connected());
}

TEST_F(ApplyStep, OnlyAPortOfTheListIsWritten) {
    const struct {
        const char* what;
        int selected;
        const char* in_use;
        const char* written; // nullptr: nothing is applied
    } cases[] = {
        {"the selected entry", 2, "COM1", "COM10"},
        {"no selection: the port in use", -1, "COM3", "COM3"},
        {"no selection and the port in use is not listed", -1, "COM7", nullptr},
    };
    for (const auto& c : cases) {
        Settings in_use = dialog.shown();
        in_use.config.line.port = QString::fromLatin1(c.in_use);
        dialog.edit(in_use);
        dialog.port_list->setCurrentIndex(c.selected);
        hand_over(targets);
        // A null pointer becomes a null QString, which compares equal to an empty one, so an empty
        // result from port_to_apply means that there is no port to apply.
        EXPECT_EQ(port_to_apply(targets.wanted.config.line.port, dialog.port_entries()),
                  QString::fromLatin1(c.written))
            << c.what;
        // The step itself is run just for the refused case. The two accepted cases write nothing,
        // which is why the file must still be absent below.
        if (c.written) continue;
        // COM7 is neither selected nor listed, so the step throws before it writes the file and
        // leaves the request set.
        EXPECT_THROW(settings_apply_step(targets), EInOutError) << c.what;
        EXPECT_FALSE(QFile::exists(path())) << c.what;
        EXPECT_EQ(state.apply_settings, 1) << c.what;
    }
}

#ifdef Q_OS_UNIX
// The file's old content stays whole when the new one cannot be written out in full (here a file size limit
// cuts the write short).
TEST_F(ApplyStep, FailedWriteNeverLeavesAHalfWrittenFile) {
    write_file("5\r\n1\r\nCOM1\r\nbr19200\r\npaEven\r\nsb1\r\n100");
    const QByteArray before = file_bytes();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error that the program can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Ten bytes hold "9", "17" and the "COM" of "COM3", counting the line breaks, so the new
    // content breaks off inside the port name. The hard limit is left as it was, so the soft limit
    // can be raised again without privileges.
    small.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    apply_shown();
    // The limit and the handler are put back before the checks, so that later output, including
    // the test's own, is not cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(boxes.errors, std::vector<QString>{io_msg::kDiskFull});
    EXPECT_EQ(file_bytes(), before);
}

// A folder the user may not write to, holding a "config" they may write: the file is rewritten where it is.
// Run in a child process as an unprivileged user when the tests run as root, who may write anywhere.
TEST_F(ApplyStep, FileIsRewrittenInPlaceWhereTheFolderIsReadOnly) {
    write_file("5\r\n1\r\nCOM1\r\nbr19200\r\npaEven\r\nsb1\r\n100");
    // The child may run as a different user, so everyone is given write access to the file. The
    // folder below loses its write permission but keeps the execute permission needed to reach the
    // file inside.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped first, because after setuid the process would no longer have the
        // right to change it. The change cannot be undone, which is why it happens in a child.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        try {
            write_config_file(path(), ConfigValues{});
            // _exit leaves without running destructors or flushing copied output buffers, so the
            // child neither removes the parent's temporary folder nor prints the test output
            // twice.
            _exit(0);
        } catch (const EInOutError&) {
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Write access returns before any check can end the test, since the temporary folder cannot be
    // emptied without it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The exit code has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not written, 3: no unprivileged user";
    EXPECT_EQ(file_bytes(), format_config(ConfigValues{}));
}
#endif

} // namespace
} // namespace zenir::test

namespace zenir::test {
namespace {

// The selected port's whole name is readable in the window without hovering: a name the narrow box cannot
// show appears in full on a line of its own under the buttons, inside the window. A network entry greys out
// speed, parity and stop bits, which it does not use.
TEST(SettingsDialog, ShowsALongPortNameWholeAndGreysLineSettingsForANetworkEntry) {
    const QString by_id = QStringLiteral("/DEV/SERIAL/BY-ID/USB-FTDI_FT232R_USB_UART_A10K1234-IF00-PORT0");
    TForm4 d;
    d.fill_ports({QStringLiteral("COM1"), by_id, QStringLiteral("TCP:192.168.10.20:502")});
    d.show();
    auto* name = d.findChild<QLabel*>(QStringLiteral("lblPortName"));
    ASSERT_NE(name, nullptr);
    QWidget* line_settings[] = {d.speed_list, d.parity_list, d.stop_bits_list};
    struct Case {
        int entry;
        bool shown_under;
        bool network;
    };
    // The plain COM1 comes last on purpose: after the two long names the line must disappear, the
    // window must return to its first size, and the lists greyed out by the network entry must be
    // enabled again.
    for (const Case c : {Case{1, true, false}, Case{2, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.entry);
        d.port_list->setCurrentIndex(c.entry);
        EXPECT_EQ(name->isVisible(), c.shown_under);
        for (QWidget* w : line_settings)
            EXPECT_EQ(w->isEnabled(), !c.network);
        if (!c.shown_under) {
            EXPECT_EQ(d.size(), QSize(384, 305));
            continue;
        }
        // The label's text may contain zero-width spaces, which give a name without blanks places
        // to wrap. They are removed from a copy before the comparison, so the label itself is
        // unchanged.
        EXPECT_EQ(name->text().remove(QChar(0x200B)), d.port_list->itemText(c.entry));
        EXPECT_TRUE(d.rect().contains(name->geometry()));
        // The back button starts at 264 and is 25 high, so its bottom() is 288 and the name has to
        // start there or lower.
        EXPECT_GE(name->geometry().top(), d.back_button->geometry().bottom());
        // The wrapped name fits the label: no line wider, no line below it.
        const QRect laid = name->fontMetrics().boundingRect(QRect(0, 0, name->width(), 1000),
                                                            Qt::TextWordWrap, name->text());
        // The text is laid out again in the label's width with ample height. A piece that cannot
        // wrap would make the result wider than the label, and too many lines would make it
        // higher.
        EXPECT_LE(laid.width(), name->width());
        EXPECT_LE(laid.height(), name->height());
    }
}

} // namespace
} // namespace zenir::test
