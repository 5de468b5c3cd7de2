// The tool's commands as data: each command's options and arguments are declared once and
// serve the parser, the help texts, the man page and the shell completions alike.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// What a value-taking option or an argument completes to in a shell.
enum class ZanCompletion { None, File, Variable, Language };

struct ZanOption {
    QCommandLineOption option;
    ZanCompletion completion = ZanCompletion::None;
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

    void add(const QCommandLineOption& option, ZanCompletion completion = ZanCompletion::None)
    {
        options.append({option, completion});
    }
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
    QString synopsis; // the usage after "zan NAME"
    QString summary;
    ZanCommandDecl decl;
    QList<ZanExample> examples;
};

// The help's examples: "Examples:" and each command line with what it does below it; empty
// for none.
QString zanExamplesText(const QList<ZanExample>& examples);

// The man page (roff) of zan: its own options, then each command's.
QString zanManPage(const ZanCommandDecl& top, const QList<ZanCommandInfo>& commands, const QString& version);

// A completion script for shell ("bash" or "zsh"); empty for another shell.
QString zanCompletionScript(const QString& shell, const ZanCommandDecl& top, const QList<ZanCommandInfo>& commands,
                            const QStringList& typeWords, const QStringList& languages);
