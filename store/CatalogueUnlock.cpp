#include "store/CatalogueUnlock.h"

#include "store/CatalogueKey.h"
#include "store/CipherSettings.h"
#include "store/KeyHeader.h"
#include "store/ProgramPassword.h"
#include "store/Rekey.h"
#include "store/StoredPassword.h"

#include <optional>
#include <QFileInfo>

void CatalogueUnlock::open(const QString& path, Database::Opener opener) {
    path_ = path;
    opener_ = opener;
    keyedFile_ = false;
    const QString file = ResolveCataloguePath(path);
    try {
        db_.open(path, CatalogueKey::Build(), opener);
    } catch (const WrongKey&) {
        // Only a file with the header of a password-keyed one is worth a
        // sign-in; anything else is reported as not opening.
        if (!KeyHeader::Read(file))
            throw;
        // Shorter than its first page: no password could open it.
        if (QFileInfo(file).size() < CipherSettings::PageSize)
            throw StoreError(
                QStringLiteral("数据库文件“%1”已损坏（文件不完整），无法打开").arg(path));
        keyedFile_ = true;
    }
}

bool CatalogueUnlock::passwordRequired() {
    return keyedFile_ || !ReadProgramPassword(db_).isEmpty();
}

bool CatalogueUnlock::unlock(const QString& password) {
    if (!keyedFile_)
        return PasswordMatches(password, ReadProgramPassword(db_));
    // No key of a file is made from the empty password.
    if (password.isEmpty())
        return false;
    // The header of the file a link points to, which the open resolves to.
    const std::optional<KeyHeader> header = KeyHeader::Read(ResolveCataloguePath(path_));
    if (!header)
        return false;
    const CatalogueKey key = CatalogueKey::FromPassword(password, *header);
    try {
        db_.open(path_, key, opener_);
    } catch (const WrongKey&) {
        return false;
    }
    keyedFile_ = false;
    return true;
}

// The new PassW value is written into the re-keyed copy before it replaces
// the file, so that a crash leaves the old key with the old password or the
// new key with the new one, never a mix.
CatalogueUnlock::Change CatalogueUnlock::changePassword(const QString& oldPassword,
                                                        const QString& newPassword,
                                                        const Progress& progress,
                                                        const std::atomic_bool* cancel) {
    return ChangePassword(db_, oldPassword, newPassword, progress, cancel);
}

CatalogueUnlock::Change CatalogueUnlock::ChangePassword(Database& db, const QString& oldPassword,
                                                        const QString& newPassword,
                                                        const Progress& progress,
                                                        const std::atomic_bool* cancel) {
    if (!PasswordMatches(oldPassword, ReadProgramPassword(db)))
        return Change::WrongPassword;
    const QString stored = MakeStoredPassword(newPassword);
    if (newPassword.isEmpty() && !db.keyedByPassword()) {
        // Already under the build key: only the stored value changes.
        StoreProgramPassword(db, stored);
        return Change::Changed;
    }
    const qint64 total = QFileInfo(db.path()).size();
    if (progress)
        progress(0, total);
    const CatalogueKey key = newPassword.isEmpty()
                                 ? CatalogueKey::Build()
                                 : CatalogueKey::FromPassword(newPassword, KeyHeader::Fresh());
    RekeyHooks hooks;
    hooks.progress = progress;
    hooks.finish = [&](Database& copy) { StoreProgramPassword(copy, stored); };
    hooks.cancel = cancel;
    try {
        RekeyCatalogue(db, key, hooks);
    } catch (const RekeyCancelled&) {
        return Change::Cancelled;
    }
    return Change::Changed;
}
