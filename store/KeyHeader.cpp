#include "store/KeyHeader.h"

#include "platform/RegularFile.h"
#include "store/KeyCost.h"
#include "store/Sodium.h"

#include <cstring>
#include <QFile>
#include <sodium.h>

namespace {

constexpr char Magic[] = "VLK";
constexpr int MagicSize = 3;
// The work written is CurrentKeyCost(): libsodium's interactive limits, about
// a third of a second here, paid at every start-up (see README, Security).
// What a file may ask for: a damaged or hostile header must not make start-up
// allocate gigabytes or run for minutes, nor key the file with less work than
// the program itself writes (a planted header could otherwise weaken the key).
constexpr unsigned MaxOps = 16;
constexpr unsigned MaxMemLog2 = 30; // 1 GiB

} // namespace

KeyHeader KeyHeader::Fresh() {
    InitSodium();
    KeyHeader header;
    std::memcpy(header.salt.data(), Magic, MagicSize);
    const KeyCost cost = CurrentKeyCost();
    header.salt[3] = static_cast<unsigned char>(cost.opsLimit);
    header.salt[4] = static_cast<unsigned char>(cost.memLog2);
    randombytes_buf(header.salt.data() + 5, Size - 5);
    return header;
}

std::optional<KeyHeader> KeyHeader::Parse(const QByteArray& head) {
    if (head.size() < Size || std::memcmp(head.constData(), Magic, MagicSize) != 0)
        return std::nullopt;
    KeyHeader header;
    std::memcpy(header.salt.data(), head.constData(), Size);
    const KeyCost least = CurrentKeyCost();
    if (header.opsLimit() < least.opsLimit || header.opsLimit() > MaxOps ||
        header.salt[4] < least.memLog2 || header.salt[4] > MaxMemLog2)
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
