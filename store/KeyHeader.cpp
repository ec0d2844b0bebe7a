#include "store/KeyHeader.h"

#include "store/Sodium.h"

#include <cstring>
#include <QFile>
#include <sodium.h>

namespace {

constexpr char Magic[] = "VLK";
constexpr int MagicSize = 3;
// libsodium's interactive limits: about a third of a second here, paid at
// every start-up (see README, Security).
constexpr unsigned char OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr unsigned char MemLog2 = 26; // 64 MiB = crypto_pwhash_MEMLIMIT_INTERACTIVE
static_assert((quint64(1) << MemLog2) == crypto_pwhash_MEMLIMIT_INTERACTIVE);
// What a file may ask for: a damaged or hostile header must not make start-up
// allocate gigabytes or run for minutes.
constexpr unsigned MaxOps = 16;
constexpr unsigned MinMemLog2 = 13; // libsodium's minimum, 8 KiB
constexpr unsigned MaxMemLog2 = 30; // 1 GiB

} // namespace

KeyHeader KeyHeader::Fresh() {
    InitSodium();
    KeyHeader header;
    std::memcpy(header.salt.data(), Magic, MagicSize);
    header.salt[3] = OpsLimit;
    header.salt[4] = MemLog2;
    randombytes_buf(header.salt.data() + 5, Size - 5);
    return header;
}

std::optional<KeyHeader> KeyHeader::Parse(const QByteArray& head) {
    if (head.size() < Size || std::memcmp(head.constData(), Magic, MagicSize) != 0)
        return std::nullopt;
    KeyHeader header;
    std::memcpy(header.salt.data(), head.constData(), Size);
    if (header.opsLimit() < crypto_pwhash_OPSLIMIT_MIN || header.opsLimit() > MaxOps ||
        header.salt[4] < MinMemLog2 || header.salt[4] > MaxMemLog2)
        return std::nullopt;
    return header;
}

std::optional<KeyHeader> KeyHeader::Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Parse(file.read(Size));
}
