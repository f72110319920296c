#include "command_line.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>

#ifndef ZENIR_VERSION
#define ZENIR_VERSION "0"
#endif

namespace zenir {

namespace {

// An option of the program: "--name" or "--name VALUE" / "--name=VALUE". The setter checks the value and
// stores it; it returns an error text, or an empty text when the value is good.
struct OptionSpec {
    const char* name;
    const char* value_name; // nullptr: the option takes no value
    const char* help;
    QString (*set)(CommandLine& options, const QString& value);
};

const std::array kOptions = {
    OptionSpec{"config", "FILE",
               "use the settings file FILE instead of the usual \"config\"; run one instance\n"
               "per settings file to watch several lines or controllers at once",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--config' needs a file name");
                   o.config_file = QDir::cleanPath(QFileInfo(value).absoluteFilePath());
                   return QString();
               }},
    OptionSpec{"traffic-log", "FILE",
               "append every frame of the link to FILE, one line each (rolled over to FILE.1\n"
               "at 10 MB)",
               [](CommandLine& o, const QString& value) {
                   if (value.isEmpty()) return QStringLiteral("option '--traffic-log' needs a file name");
                   o.traffic_log = value;
                   return QString();
               }},
    OptionSpec{"traffic-log-unbounded", nullptr, "let the traffic log grow without bound",
               [](CommandLine& o, const QString&) {
                   o.traffic_log_unbounded = true;
                   return QString();
               }},
};

// The window toolkit's own options, left for the application object. Those that take a value take the next
// argument unless it is given after "=".
const std::array kToolkitOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger"};
const std::array kToolkitFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

template <class List> bool listed(const List& list, const QString& name) {
    return std::any_of(list.begin(), list.end(), [&](const char* n) { return name == QLatin1String(n); });
}

const OptionSpec* find_option(const QString& name) {
    for (const OptionSpec& o : kOptions)
        if (name == QLatin1String(o.name)) return &o;
    return nullptr;
}

ParsedCommandLine print(const QString& text, int exit_code = 0) {
    ParsedCommandLine r;
    r.exit = true;
    r.exit_code = exit_code;
    r.text = text;
    r.to_stderr = exit_code != 0;
    return r;
}

ParsedCommandLine wrong(const QString& what) {
    return print(kProgramName + QStringLiteral(": ") + what + QStringLiteral("\nTry '") + kProgramName +
                     QStringLiteral(" --help' for more information.\n"),
                 2);
}

} // namespace

QString version_text() {
    return kProgramName + QStringLiteral(" ") + QStringLiteral(ZENIR_VERSION) + QLatin1Char('\n');
}

QString help_text() {
    QString text = QStringLiteral("Usage: ") + kProgramName +
                   QStringLiteral(" [OPTION]...\n"
                                  "Зенир экран: mirrors the front panel of a Zenir controller polled over a\n"
                                  "Modbus RTU serial line.\n\nOptions:\n");
    const auto add = [&text](const QString& left, const QString& help) {
        const QString pad(std::max<qsizetype>(2, 24 - left.size()), QLatin1Char(' '));
        text +=
            QStringLiteral("  ") + left + pad +
            QString(help).replace(QLatin1Char('\n'), QStringLiteral("\n") + QString(26, QLatin1Char(' '))) +
            QLatin1Char('\n');
    };
    for (const OptionSpec& o : kOptions)
        add(QStringLiteral("--") + QLatin1String(o.name) +
                (o.value_name ? QStringLiteral(" ") + QLatin1String(o.value_name) : QString()),
            QString::fromUtf8(o.help));
    add(QStringLiteral("-h, --help"), QStringLiteral("print this help and exit"));
    add(QStringLiteral("--version"), QStringLiteral("print the version and exit"));
    text += QStringLiteral(
        "\nWithout --config the settings are kept in \"config\" beside the program, or, when that folder is\n"
        "not writable, in \"config\" in the user's configuration folder for zenir-screen. The window\n"
        "toolkit's options (-platform NAME, -style NAME, ...) are accepted too.\n");
    return text;
}

ParsedCommandLine parse_command_line(const QStringList& arguments) {
    ParsedCommandLine result;
    bool options_ended = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (options_ended || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            return wrong(QStringLiteral("unexpected argument '%1'").arg(arg));
        if (arg == QLatin1String("--")) {
            options_ended = true;
            continue;
        }
        const bool long_form = arg.startsWith(QLatin1String("--"));
        const QString body = arg.mid(long_form ? 2 : 1);
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? body : body.left(eq);
        const bool inline_value = eq >= 0;

        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) return print(help_text());
        if (arg == QLatin1String("--version")) return print(version_text());
        if (const OptionSpec* o = long_form ? find_option(name) : nullptr) {
            QString value;
            if (o->value_name) {
                if (inline_value)
                    value = body.mid(eq + 1);
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                else
                    return wrong(QStringLiteral("option '--%1' needs a value (%2)")
                                     .arg(name, QLatin1String(o->value_name)));
            } else if (inline_value) {
                return wrong(QStringLiteral("option '--%1' takes no value").arg(name));
            }
            const QString error = o->set(result.options, value);
            if (!error.isEmpty()) return wrong(error);
            continue;
        }
        if (listed(kToolkitOptionsWithValue, name)) {
            if (!inline_value) ++i; // its value belongs to the toolkit too
            continue;
        }
        if (listed(kToolkitFlags, name) && !inline_value) continue;
        return wrong(QStringLiteral("unknown option '%1'").arg(arg));
    }
    return result;
}

} // namespace zenir
