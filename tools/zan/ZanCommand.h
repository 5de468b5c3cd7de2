// The tool's commands as data: each command's options and arguments are declared once and
// serve the parser, the synopses, the help texts, the man page and the shell completions alike.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// What a value-taking option or an argument completes to in a shell.
enum class ZanCompletion { None, File, Variable, Language };

// Where an option stands in its command's synopsis, written by its shortest name and its value.
enum class ZanPlacement {
    Optional,       // [--json]
    Repeated,       // [--var NAME:TYPE[=TEXT]]...: may be given more than once
    OrPrevious,     // in the brackets of the option before it: [--json | -r]
    InsteadOfArgs,  // an alternative to the arguments: (EXPR | --lines)
    BeforeArgs,     // an alternative written before the arguments: (EXPR | --csv FILE EXPR)
    Unlisted,       // left out (--help, --version)
};

struct ZanOption {
    QCommandLineOption option;
    ZanCompletion completion = ZanCompletion::None;
    ZanPlacement placement = ZanPlacement::Optional;
};

struct ZanArgument {
    QString name;
    QString description;
    QString syntax;
};

// The options and arguments of one command (or of zan itself), as declared.
struct ZanCommandDecl {
    QString description; // a paragraph; line breaks where the help text breaks
    QList<ZanOption> options;
    QList<ZanArgument> arguments;

    void add(const QCommandLineOption& option, ZanCompletion completion = ZanCompletion::None,
             ZanPlacement placement = ZanPlacement::Optional)
    {
        options.append({option, completion, placement});
    }
    void add(const QCommandLineOption& option, ZanPlacement placement) { add(option, ZanCompletion::None, placement); }
    void addArgument(const QString& name, const QString& text, const QString& syntax)
    {
        arguments.append({name, text, syntax});
    }
    // Declares everything on parser.
    void apply(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(description);
        for (const ZanOption& each : options)
            parser.addOption(each.option);
        for (const ZanArgument& each : arguments)
            parser.addPositionalArgument(each.name, each.description, each.syntax);
    }
};

// A command line worth showing, and what it does.
struct ZanExample {
    QString command;
    QString what;
};

struct ZanCommandInfo {
    QString name;
    QString summary;
    ZanCommandDecl decl;
    QList<ZanExample> examples;
};

// How a synopsis is written: as the help shows it, or for the man page (option names bold,
// values and arguments italic).
enum class ZanStyle { Plain, Roff };

// The synopsis of decl, from its options and arguments: "[--json | -r] [-e] ... (EXPR | --lines)".
QString zanSynopsis(const ZanCommandDecl& decl, ZanStyle style = ZanStyle::Plain);

// The help's examples: "Examples:" and each command line with what it does below it; empty
// for none.
QString zanExamplesText(const QList<ZanExample>& examples);

// The man page (roff) of zan: its own options, then each command's.
QString zanManPage(const ZanCommandDecl& top, const QList<ZanCommandInfo>& commands, const QString& version);

// A completion script for shell ("bash" or "zsh"); empty for another shell.
QString zanCompletionScript(const QString& shell, const ZanCommandDecl& top, const QList<ZanCommandInfo>& commands,
                            const QStringList& typeWords, const QStringList& languages);
