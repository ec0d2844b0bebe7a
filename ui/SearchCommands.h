#pragma once

#include <QObject>

class CommandContext;

// The search page: finding pictures by name and the commands of its results.
class SearchCommands : public QObject {
    Q_OBJECT
public:
    explicit SearchCommands(CommandContext& context);

private:
    [[maybe_unused]] CommandContext& context_;
};
