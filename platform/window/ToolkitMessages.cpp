// What the toolkit says on standard error where a start or a display ends the program: a
// platform that cannot start (no such plugin, a display name nobody serves) and a display
// connection that breaks under the running program. Each ends with one line naming what
// failed and exit status 1, instead of the toolkit's several lines and an abort.

#include "platform/window/detail/Internal.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace afx {
namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct ToolkitLog {
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    std::string program = "mosaiq";
    bool starting = false;
    std::vector<HeldMessage> held; // the platform's messages while it starts
};

ToolkitLog& Log() {
    static auto* const log = new ToolkitLog; // never destroyed: messages may come during exit
    return *log;
}

// One line, its control bytes escaped: a display or platform name the toolkit repeats
// cannot drive the terminal.
void WriteLine(const std::string& program, const QString& text) {
    std::string line;
    for (const char c : text.toLocal8Bit()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
    std::fflush(stderr);
}

// The first line of the platform's own account of why it failed, without the empty
// plugin path the toolkit adds ("... \"nosuch\" in \"\"").
QString StartFailure(const std::vector<HeldMessage>& held, const QString& fatal) {
    QString reason = held.empty() ? fatal : held.front().text;
    reason = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (reason.endsWith(QLatin1String(" in \"\""))) {
        reason.chop(6);
    }
    return reason;
}

bool IsConnectionBroken(const QString& text) {
    return text.startsWith(QLatin1String("The X11 connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection broke"));
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    ToolkitLog& log = Log();
    if (IsConnectionBroken(text)) {
        // The toolkit (or the X library under it) ends the process next, in its own way;
        // it ends here instead, once, with the exit status it would give. Not by exit():
        // its destructors of static objects would free memory the toolkit's other threads
        // still write to. A second report, from another thread, ends at once.
        static std::atomic<bool> leaving{false};
        if (leaving.exchange(true)) {
            std::_Exit(1);
        }
        WriteLine(log.program, QStringLiteral("lost the connection to the display (%1)").arg(text));
        std::fflush(nullptr);
        std::_Exit(1);
    }
    std::unique_lock lock(log.mutex);
    if (log.starting) {
        if (type == QtFatalMsg) {
            // The toolkit aborts once this returns: half-built, nothing is left to tidy up.
            WriteLine(
                log.program,
                QStringLiteral("cannot open the window: %1").arg(StartFailure(log.held, text)));
            std::_Exit(1);
        }
        const QByteArray category(context.category != nullptr ? context.category : "");
        if (category.startsWith("qt.qpa")) {
            log.held.push_back({type, category, text});
            return;
        }
    }
    const QtMessageHandler previous = log.previous;
    lock.unlock();
    if (previous != nullptr) {
        previous(type, context, text);
    }
}

} // namespace

void WatchToolkitStart(const char* program) {
    ToolkitLog& log = Log();
    {
        std::lock_guard lock(log.mutex);
        if (program != nullptr && *program != '\0') {
            const std::string path = program;
            log.program = path.substr(path.find_last_of('/') + 1);
        }
        log.starting = true;
    }
    const QtMessageHandler previous = qInstallMessageHandler(&Handler);
    if (previous != &Handler) {
        std::lock_guard lock(log.mutex);
        log.previous = previous;
    }
}

void ToolkitStarted() {
    ToolkitLog& log = Log();
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard lock(log.mutex);
        log.starting = false;
        held.swap(log.held);
        previous = log.previous;
    }
    // A platform that started after another failed ("xcb;wayland") says what it tried.
    for (const HeldMessage& message : held) {
        if (previous != nullptr) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
            previous(message.type, context, message.text);
        }
    }
}

} // namespace afx
