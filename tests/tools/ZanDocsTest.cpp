// Every example of the tool's documentation, run: each "$ COMMAND" line of a ```sh block in
// docs/zan.md, docs/expression-language.md and README.md, and the lines after it as what it
// prints (standard output and standard error together). The commands of one block run in one
// fresh directory, in order.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct Example {
    QString command;
    QString printed;
    int line;
};

// The examples of a document, block by block.
QVector<QVector<Example>> examplesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVector<QVector<Example>> blocks;
    bool inShell = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (!inShell && line == QLatin1String("```sh")) {
            inShell = true;
            blocks.append(QVector<Example>());
        } else if (inShell && line.startsWith(QLatin1String("```"))) {
            inShell = false;
        } else if (inShell && line.startsWith(QLatin1String("$ "))) {
            blocks.last().append({line.mid(2), QString(), i + 1});
        } else if (inShell && !blocks.last().isEmpty()) {
            blocks.last().last().printed += line + QLatin1Char('\n');
        }
    }
    return blocks;
}

void runExamples(const QString& document)
{
    const QString path = QStringLiteral(ZAN_SOURCE_DIR "/") + document;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The examples read in English, whatever the machine's locale says.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(ZAN_TOOL)).absolutePath() + QLatin1Char(':')
                                                    + environment.value(QStringLiteral("PATH")));
    int run = 0;
    for (const QVector<Example>& block : examplesOf(path)) {
        QTemporaryDir dir;
        for (const Example& example : block) {
            SCOPED_TRACE(QStringLiteral("%1:%2: %3").arg(document).arg(example.line).arg(example.command).toStdString());
            // The README runs the tool through ./run, which builds it first.
            QString command = example.command;
            command.replace(QStringLiteral("./run zan "), QStringLiteral("zan "));
            QProcess shell;
            shell.setProcessEnvironment(environment);
            shell.setWorkingDirectory(dir.path());
            shell.setProcessChannelMode(QProcess::MergedChannels);
            shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
            shell.closeWriteChannel();
            ASSERT_TRUE(shell.waitForFinished(30000));
            EXPECT_EQ(QString::fromUtf8(shell.readAll()), example.printed);
            ++run;
        }
    }
    EXPECT_GT(run, 0) << "no examples in " << document.toStdString();
}

TEST(ZanDocs, ZanPageExamples)
{
    runExamples(QStringLiteral("docs/zan.md"));
}

TEST(ZanDocs, ExpressionLanguageExamples)
{
    runExamples(QStringLiteral("docs/expression-language.md"));
}

TEST(ZanDocs, ReadmeExamples)
{
    runExamples(QStringLiteral("README.md"));
}

} // namespace
