/*
 * Puts the free function ListDirectory behind the DirectoryListing interface.
 */
#include "platform/DirectoryListing.h"

namespace {
class SystemListing final : public DirectoryListing {
public:
    std::vector<DirectoryEntry> list(const QByteArray& path,
                                     const QString& pathText) const override {
        return ListDirectory(path, pathText);
    }
};
} // namespace

const DirectoryListing& SystemDirectoryListing() {
    // Built on the first call and kept until exit; it holds no state, so callers can share it.
    static const SystemListing listing;
    return listing;
}
