#include "platform/DirectoryListing.h"

#include "platform/DirectoryWalk.h"

namespace {
class SystemListing final : public DirectoryListing {
public:
    QFileInfoList list(const QString& path) const override { return ListDirectory(path); }
};
} // namespace

const DirectoryListing& SystemDirectoryListing() {
    static const SystemListing listing;
    return listing;
}
