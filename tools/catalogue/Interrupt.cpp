#include "tools/catalogue/Interrupt.h"

#include "tools/catalogue/ToolError.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnSignal(int) {
    interrupted = 1;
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
