#include "tools/catalogue/Passwords.h"

#include "tools/catalogue/Interrupt.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/ToolError.h"

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The longest line taken as a password; the rest of a longer one is an error.
constexpr size_t LongestLine = 4096;

// Reads one line from fd byte by byte, so that nothing after it is consumed.
// False at the end of input before any byte.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    for (;;) {
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            ThrowIfInterrupted();
            continue;
        }
        if (n <= 0)
            return !line.empty();
        if (c == '\n')
            return true;
        if (line.size() >= LongestLine)
            throw ToolError(QStringLiteral("输入的密码太长"), ExitCannotRun);
        line.push_back(c);
    }
}

QString Take(std::string& line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    sodium_memzero(line.data(), line.size());
    return text;
}

// Echo off on the terminal for as long as it lives, restored also on Ctrl+C.
class NoEcho {
public:
    explicit NoEcho(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            quiet.c_lflag |= ECHONL;
            restore_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~NoEcho() {
        if (restore_)
            tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    int fd_;
    termios saved_{};
    bool restore_ = false;
};

} // namespace

QString Passwords::ask(const QString& prompt) {
    std::string line;
    if (fromStdin_) {
        if (!ReadLine(STDIN_FILENO, line))
            throw ToolError(QStringLiteral("标准输入已结束，没有读到%1").arg(prompt),
                            ExitCannotRun);
        return Take(line);
    }
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0)
        throw ToolError(
            QStringLiteral("没有终端可以输入%1；请用 --password-stdin 从标准输入提供").arg(prompt),
            ExitCannotRun);
    bool got = false;
    try {
        // Echo off before the prompt shows: switching it flushes what was
        // typed so far, which must not take an answer typed after the prompt.
        NoEcho quiet(tty);
        const QByteArray text = TerminalText(prompt + QStringLiteral("：")).toUtf8();
        if (::write(tty, text.constData(), size_t(text.size())) < 0) {
            // The prompt is a courtesy; the password is read all the same.
        }
        got = ReadLine(tty, line);
    } catch (...) {
        ::close(tty);
        sodium_memzero(line.data(), line.size());
        throw;
    }
    ::close(tty);
    if (!got)
        throw ToolError(QStringLiteral("没有输入%1").arg(prompt), ExitCannotRun);
    return Take(line);
}

LockedFolders::AskPassword FolderPasswords(Passwords& passwords) {
    return [&passwords](const QString& prompt) {
        try {
            return passwords.ask(prompt);
        } catch (const ToolError& e) {
            if (e.code() != ExitCannotRun)
                throw;
            throw MaintenanceError(e.text(), MaintenanceError::Kind::CannotOpen);
        }
    };
}
