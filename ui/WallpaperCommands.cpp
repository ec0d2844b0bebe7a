#include "ui/WallpaperCommands.h"

#include "catalogue/CatalogueItems.h"
#include "platform/GbkText.h"
#include "platform/Wallpaper.h"
#include "ui/Catalogue.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/PicturePrint.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/ViewerCommands.h"
#include "ui/WallpaperFile.h"

#include <QMenu>

WallpaperCommands::WallpaperCommands(CommandContext& context)
    : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("WallpaperCommands"));
    QWidget* w = context.window;
    // The tools menu's submenu and the picture's context menu's, alike but for their hints.
    QMenu* tools = AddCommandMenu(w, {"N16", "设为墙纸", "把当前图片设为桌面背景", 0});
    QMenu* popup = AddCommandMenu(w, {"N21", "设为墙纸", "把当前图片设为桌面背景", 0});
    const struct {
        CommandText inTools, inPopup;
        int tag;
    } modes[] = {{{"N17", "居中", "居中"}, {"N23", "居中"}, 0},
                 {{"N18", "平铺", "平铺"}, {"N24", "平铺"}, 1},
                 {{"N19", "拉伸", "拉伸"}, {"N25", "拉伸"}, 2}};
    for (const auto& mode : modes) {
        const auto apply = [this, tag = mode.tag] { N19Click(tag); };
        tools->addAction(AddCommand(w, mode.inTools, apply));
        popup->addAction(AddCommand(w, mode.inPopup, apply));
    }
    AddCommand(w, {"N28", "打印...", "打印当前图片", 6}, [this] { PrintMenuClick(); });
}

namespace {

WallpaperMode ModeOfTag(int tag) {
    switch (tag) {
    case 1:
        return WallpaperMode::Tile;
    case 2:
        return WallpaperMode::Stretch;
    default:
        return WallpaperMode::Centre;
    }
}

} // namespace

void WallpaperCommands::N19Click(int tag) {
    if (!context_.current->of(ItemRole::PictureOnScreen))
        return;
    const ViewerCommands& viewer = *context_.viewer;
    const PictureView& source = viewer.PictureOnScreen();
    // An empty picture would blank the desktop: nothing is written or changed.
    if (source.picture().isNull()) {
        Prompts::Box(context_.window, Prompts::BoxKind::Warning,
                     viewer.ZoomFactor() != 1.0f
                         ? QStringLiteral("图片已缩小到 0×0 像素，不能设为墙纸；桌面墙纸没有更换。")
                         : QStringLiteral("图片区没有图片，不能设为墙纸；桌面墙纸没有更换。"));
        return;
    }
    const WallpaperMode mode = ModeOfTag(tag);
    const QString path = WriteWallpaperBitmap(source);
    ApplyWallpaper(path, WallpaperStyleNumber(mode), WallpaperTileNumber(mode));
}

void WallpaperCommands::PrintMenuClick() {
    const CurrentItem& current = *context_.current;
    const CatalogueItems& items = context_.catalogue->items();
    // The record's name of each tab's selection, for a list's entry also once its item is gone.
    const auto listedName = [&](Tab tab) -> std::optional<QString> {
        const ListedItem* entry = current.selectedEntry(tab);
        if (!entry)
            return std::nullopt;
        const qint32 id = items.itemOf(*entry);
        return id ? items.name(id) : CutToGbkBytes(entry->text, CatalogueItems::NameBytes);
    };
    const ActedOn catalogue = current.selected(Tab::Catalogue);
    const std::optional<QString> listed[] = {
        catalogue && !catalogue.folder ? std::optional(items.name(catalogue.id)) : std::nullopt,
        listedName(Tab::Bookmarks), listedName(Tab::Search)};
    if (!listed[0] && !listed[1] && !listed[2])
        return;
    const PictureView& source = context_.viewer->PictureOnScreen();
    if (source.picture().isNull())
        return;
    // The job is titled with the item on screen: the selection of the tab in
    // front when it counts, else the first list's that does.
    std::optional<QString> titled = listed[PageIndex(current.activeTab())];
    for (const std::optional<QString>& name : listed)
        if (!titled)
            titled = name;
    PrintPicture(context_.window, source.picture(), *titled);
}
