#pragma once

#include "store/Database.h"
#include "ui/CommandContext.h"
#include "ui/mainUnit.h"

#include <QTreeWidget>

// What a benchmark reaches in the main window: controls by name, the connection.
template <class Widget = QTreeWidget>
Widget* ControlOf(const TForm1& form, const char* name = "TreeView1") {
    return form.findChild<Widget*>(QLatin1String(name));
}

inline Database& StoreOf(const TForm1& form) {
    return *form.findChild<CommandContext*>()->store;
}
