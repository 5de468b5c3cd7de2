// zan: the engine's command-line tool.
#include <zan/ZANEngine.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zan"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(zanEngineVersion()));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Evaluates, formats and inspects expressions with the ZANEngine library."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("The command to run (none are available yet)."));

    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << "zan: " << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        QTextStream(stderr) << parser.helpText();
        return 2;
    }
    QTextStream(stderr) << "zan: unknown command '" << args.first() << "'\n\n" << parser.helpText();
    return 2;
}
