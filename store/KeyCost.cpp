#include "store/KeyCost.h"

#include <atomic>
#include <sodium.h>

namespace {

constexpr KeyCost Interactive{crypto_pwhash_OPSLIMIT_INTERACTIVE, 26};
static_assert((1ULL << Interactive.memLog2) == crypto_pwhash_MEMLIMIT_INTERACTIVE);
constexpr KeyCost Least{crypto_pwhash_OPSLIMIT_MIN, 13};
static_assert((1ULL << Least.memLog2) == crypto_pwhash_MEMLIMIT_MIN);

std::atomic<bool> lowered{false};

} // namespace

KeyCost CurrentKeyCost() {
    return lowered ? Least : Interactive;
}

void LowerKeyCostForTests(bool lower) {
    lowered = lower;
}
