#pragma once

#include "store/Database.h"
#include "tests/support/Nodes.h"
#include "ui/CommandContext.h"
#include "ui/mainUnit.h"

#include <QTreeView>

// What a benchmark reaches in the main window: controls by name, the connection.
template <class Widget = QTreeView>
Widget* ControlOf(const TForm1& form, const char* name = "TreeView1") {
    return form.findChild<Widget*>(QLatin1String(name));
}

inline Database& StoreOf(const TForm1& form) {
    return *form.findChild<CommandContext*>()->store;
}
