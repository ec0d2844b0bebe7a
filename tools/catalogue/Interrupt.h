#pragma once

struct sqlite3;

// Ctrl+C (SIGINT) and SIGTERM only set a flag that long work looks at between
// two pieces, so that it can remove what it wrote before it ends. A statement
// running on a watched connection is interrupted as well.
void InstallInterruptHandler();
bool Interrupted();
// Throws the "interrupted" ToolError once the flag is set.
void ThrowIfInterrupted();
// The connection whose statement a signal interrupts; nullptr for none.
void WatchConnection(sqlite3* db);
