#pragma once

#include <QCollator>

// The user's locale collation for names, ignoring letter case. When the system
// locale has no collation of its own (the C locale), Chinese order is used.
QCollator NameCollator();
