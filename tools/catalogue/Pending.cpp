/*
 * Each command here ignores its context and returns exit code 2 at once.
 */
#include "tools/catalogue/Commands.h"
int RunExport(const CommandContext&) {
    return 2;
}
int RunRestore(const CommandContext&) {
    return 2;
}
int RunDuplicates(const CommandContext&) {
    return 2;
}
int RunCompact(const CommandContext&) {
    return 2;
}
