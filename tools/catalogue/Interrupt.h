#pragma once

// Ctrl+C (SIGINT) and SIGTERM only set a flag that long work looks at between
// two pieces (and while a long statement runs), so that it can remove what
// it wrote before it ends.
void InstallInterruptHandler();
bool Interrupted();
// Throws the "interrupted" ToolError once the flag is set.
void ThrowIfInterrupted();
