#pragma once

#include <QString>

// The text of --help, in Chinese under a Chinese locale and in English otherwise.
QString HelpText(bool chinese);
// Whether the user's locale (LC_ALL, LC_MESSAGES, LANG) is Chinese.
bool ChineseLocale();
