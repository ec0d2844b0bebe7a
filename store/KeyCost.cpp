/*
 * Supplies the Argon2id cost from libsodium's interactive constants.
 */
#include "store/KeyCost.h"

#include <sodium.h>

namespace {

constexpr KeyCost Interactive{crypto_pwhash_OPSLIMIT_INTERACTIVE, 26};
// 1 << 26 is 67108864; a differing libsodium constant stops the build.
static_assert((1ULL << Interactive.memLog2) == crypto_pwhash_MEMLIMIT_INTERACTIVE);

} // namespace

KeyCost CurrentKeyCost() {
    return Interactive;
}
