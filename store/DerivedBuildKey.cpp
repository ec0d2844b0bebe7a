/*
 * Answers from a small process-wide list keyed by salt and derives only on a miss. A request first
 * passes the checks on salt and key, then needs the hash choice probed from the linked SQLCipher,
 * and only then takes the mutex that guards the list. An empty result makes Database::connect use
 * the key it was given.
 */
#include "store/DerivedBuildKey.h"

#include "store/Database.h"
#include "store/KeyHeader.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <sqlite3.h>

namespace {

// Whether the SQLCipher linked derives with HMAC-SHA1 (before version 4) or
// SHA-512; nothing when it does not say.
std::optional<bool> DerivesWithSha1() {
    static const std::optional<bool> sha1 = []() -> std::optional<bool> {
        sqlite3* db = nullptr;
        std::optional<bool> found;
        if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
            sqlite3_stmt* version = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &version, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(version) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(version, 0));
                // A version text such as "4.5.6" gives false; an empty one leaves found unset, and
                // then nothing is derived.
                if (text && *text)
                    found = *text == '3';
            }
            sqlite3_finalize(version);
        }
        sqlite3_close(db);
        return found;
    }();
    return sha1;
}

bool IsBuildKey(const CatalogueKey& key) {
    if (key.fromPassword())
        return false;
    const QByteArray build = DatabasePassword();
    return key.size() == build.size() &&
           std::memcmp(key.data(), build.constData(), size_t(build.size())) == 0;
}

struct Derivation {
    QByteArray salt;
    CatalogueKey key;
};

// The few files a process opens; the oldest goes first.
constexpr size_t Kept = 8;
std::mutex mutex;
std::deque<Derivation> derivations;

} // namespace

std::optional<CatalogueKey> DerivedBuildKey(const CatalogueKey& key, const QByteArray& salt) {
    if (salt.size() != KeyHeader::Size || !IsBuildKey(key) || KeyHeader::Parse(salt))
        return std::nullopt;
    const std::optional<bool> sha1 = DerivesWithSha1();
    if (!sha1)
        return std::nullopt;
    // Held through the derivation too, so a second thread asking for the same salt waits and finds
    // the entry instead of deriving it again.
    const std::lock_guard<std::mutex> hold(mutex);
    for (const Derivation& kept : derivations)
        if (kept.salt == salt)
            return kept.key.duplicate();
    CatalogueKey derived = CatalogueKey::Derived(key, salt, *sha1);
    // A ninth salt drops the first one stored. A hit does not move its entry, so age counts from
    // insertion, not last use.
    if (derivations.size() == Kept)
        derivations.pop_front();
    derivations.push_back({salt, derived.duplicate()});
    return derived;
}
