// The test programs' key cost, linked in place of the program's (store/KeyCost.cpp):
// they make hundreds of password digests and key headers, with libsodium's
// least Argon2id work unless a RealKeyCost lives.
#include "store/KeyCost.h"
#include "support/TestCatalogue.h"

#include <atomic>
#include <sodium.h>

namespace {

constexpr KeyCost Interactive{crypto_pwhash_OPSLIMIT_INTERACTIVE, 26};
static_assert((1ULL << Interactive.memLog2) == crypto_pwhash_MEMLIMIT_INTERACTIVE);
constexpr KeyCost Least{crypto_pwhash_OPSLIMIT_MIN, 13};
static_assert((1ULL << Least.memLog2) == crypto_pwhash_MEMLIMIT_MIN);

std::atomic<bool> real{false};

} // namespace

KeyCost CurrentKeyCost() {
    return real ? Interactive : Least;
}

RealKeyCost::RealKeyCost() {
    real = true;
}

RealKeyCost::~RealKeyCost() {
    real = false;
}
