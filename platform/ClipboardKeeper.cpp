/*
 * Answers from Qt's platform name whether the clipboard outlives the program. Only xcb needs a
 * look at the running system: the X server is asked first for the atom of the manager's selection,
 * then for that selection's owner, each time waiting for the reply.
 */
#include "platform/ClipboardKeeper.h"

#include <QGuiApplication>

#if defined(VORLAMO_XCB) && QT_CONFIG(xcb)
#define CLIPBOARD_MANAGER_X11
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

bool X11ClipboardManagerRuns() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The atom exists once any program has asked for it; no atom, no manager.
    const char name[] = "CLIPBOARD_MANAGER";
    // The argument 1 asks for an existing atom only, so the question itself does not create one.
    // The length leaves out the terminating null, and xcb replies are malloc'ed, hence std::free.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    // A request that failed gives a null reply and counts as no manager.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace
#endif

bool ClipboardKeptAfterExit() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows") || platform == QLatin1String("cocoa"))
        return true;
#ifdef CLIPBOARD_MANAGER_X11
    if (platform == QLatin1String("xcb"))
        return X11ClipboardManagerRuns();
#endif
    return false;
}
