#include "store/KeyHeader.h"

#include "platform/RegularFile.h"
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
// allocate gigabytes or run for minutes, nor key the file with less work than
// the program itself writes (a planted header could otherwise weaken the key).
constexpr unsigned MinOps = OpsLimit;
constexpr unsigned MaxOps = 16;
constexpr unsigned MinMemLog2 = MemLog2;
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
    if (header.opsLimit() < MinOps || header.opsLimit() > MaxOps || header.salt[4] < MinMemLog2 ||
        header.salt[4] > MaxMemLog2)
        return std::nullopt;
    return header;
}

std::optional<KeyHeader> KeyHeader::Read(const QString& path) {
    try {
        // Regular files only: a FIFO would hold the open until a writer came.
        RegularFile file(QFile::encodeName(path));
        return Parse(file.read(Size));
    } catch (const FileError&) {
        return std::nullopt;
    }
}
