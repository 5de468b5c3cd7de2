// The tool's own texts in the language the engine's texts are shown in: its messages, hints,
// help and usage, and the texts of Qt's command-line parser.
#pragma once

#include <QString>
#include <QStringList>

// The translation of text (an English text of the tool, UTF-8) in the tool's language, or
// text itself. %1 ... placeholders are kept for QString::arg.
QString zanTr(const char* text);

// Makes language (one of zanLanguages(), as the engine spells it) the tool's language, and
// installs a translator for Qt's own texts; "en" leaves every text English.
void zanSetToolLanguage(const QString& language);

// The language the environment asks for: the first of LANGUAGE's entries, LC_ALL, LC_MESSAGES
// and LANG (the first that is set) that names one of languages ("zh_CN.UTF-8" and "zh" name
// zh_CN); empty when none does (unset, "C", "POSIX", another language).
QString zanEnvironmentLanguage(const QStringList& languages);
