#pragma once

#include "ui/Tab.h"

#include <QObject>

class CommandContext;
class TPageControl;
struct ListedItem;

// The kinds of command, by the item they act on (the main window's table of
// the current item).
enum class ItemRole {
    // Rename, lock folder, add to bookmarks, new folders, add pictures, import
    // a directory, dropped files: the catalogue tree's selection; the
    // catalogue tab comes to the front without showing its selection anew.
    Catalogue,
    // Save as, change picture, cut, copy, paste, edit note: the catalogue
    // tree's selection, after ActivateCatalogueTab.
    CatalogueShown,
    // Delete: the selection of the tab in front (none on the search tab).
    TabInFront,
    // Zoom, print, wallpaper: the selection of the tab in front while it shows
    // a picture: a picture in the catalogue, any bookmark or search result.
    PictureOnScreen,
    // Commands of the bookmark list and of the search results.
    Bookmark,
    SearchResult,
};

// What a command acts on: the tab, and there the catalogue's current item or
// the selected row of a list (the entry of a deleted item included).
struct ActedOn {
    Tab tab = Tab::Catalogue;
    // The catalogue item; 0 for none, or for a listed item since deleted.
    qint32 id = 0;
    // The selected row of the bookmark list or the search results; -1 for none.
    int row = -1;
    bool folder = false;

    explicit operator bool() const { return tab == Tab::Catalogue ? id != 0 : row >= 0; }
};

// Which item a command acts on, and the tab handling that comes with it.
class CurrentItem : public QObject {
    Q_OBJECT
public:
    CurrentItem(CommandContext& context, TPageControl* pages);

    // The item a command of that role would act on now, with no tab handling:
    // also what the menus' enabling asks.
    ActedOn of(ItemRole role) const;
    // What a command calls first: the role's tab handling, then of(role).
    ActedOn take(ItemRole role);

    // The selection of a tab's list, as a command of that tab sees it.
    ActedOn selected(Tab tab) const;
    // The entry of a list's selected row; null for none.
    const ListedItem* selectedEntry(Tab tab) const;
    Tab activeTab() const;
    // Makes a tab active as a command does: no tab-change handling runs.
    void setActiveTab(Tab tab);
    // True while setActiveTab runs, so the window can tell a command's tab change from a user's.
    bool settingTab() const { return settingTab_; }

    // Brings the catalogue tab to the front and, when it was not there, shows
    // its selected node.
    void ActivateCatalogueTab();
    // Brings the catalogue tab to the front without showing its selection anew.
    void MakeCatalogueTabActive();

    // Whether the picture commands (zoom, print, wallpaper, the picture's
    // context menu) have something to act on: a picture selected in the
    // catalogue, or an entry in either list.
    bool PictureSelected() const;
    // Says changed() now, so that every command's enabling is fresh.
    void Announce() { emit changed(); }

signals:
    // What a command would act on may have changed: the catalogue's current
    // item, a list's selection, the tab in front. The subsystems enable their
    // commands from it.
    void changed();

private:
    CommandContext& context_;
    TPageControl* pages_;
    bool settingTab_ = false;
};
