#include "tools/catalogue/Interrupt.h"

#include "tools/catalogue/ToolError.h"

#include <atomic>
#include <csignal>
#include <sqlite3.h>

namespace {

volatile std::sig_atomic_t interrupted = 0;
std::atomic<sqlite3*> watched{nullptr};

void OnSignal(int) {
    interrupted = 1;
    // sqlite3_interrupt only sets a flag on the connection.
    if (sqlite3* db = watched.load())
        sqlite3_interrupt(db);
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of a typed password returns, so echo is restored.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() {
    return interrupted != 0;
}

void ThrowIfInterrupted() {
    if (Interrupted())
        throw ToolError(QStringLiteral("已中断"), ExitInterrupted);
}

void WatchConnection(sqlite3* db) {
    watched.store(db);
}
