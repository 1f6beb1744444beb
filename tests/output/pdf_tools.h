/*
 * Runs command-line tools on files the tests write and parses what they print. Every PDF query
 * goes through toolOutput, which blocks until the tool ends and returns only its standard output,
 * while haveTool lets a test skip when a tool is not installed.
 */
#pragma once

// Runs the poppler and zbar command-line tools on documents made by the tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace veltora::output::testing {

inline QString toolOutput(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool haveTool(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Writes `bytes` under `dir` (or VELTORA_TEST_KEEP when set, to look at the files afterwards).
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString keep = qEnvironmentVariable("VELTORA_TEST_KEEP");
    const QString folder = keep.isEmpty() ? dir.path() : keep;
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    // The path is returned even if the file could not be opened.
    return path;
}

inline QString pdfText(const QString &path, int page = 0)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout")};
    // Page 0 means the whole document; a positive page sets both first and last page to it.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The - makes pdftotext print to standard output, where toolOutput reads it.
    args << path << QStringLiteral("-");
    return toolOutput(QStringLiteral("pdftotext"), args);
}

struct PdfFontLine
{
    QString name, type, encoding;
    bool embedded = true;
};

inline QList<PdfFontLine> pdfFonts(const QString &path)
{
    QList<PdfFontLine> fonts;
    const QStringList lines = toolOutput(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts);
    // name, type (may be "Type 1"), encoding, emb, sub, uni, object ID
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // Rows start at index 2, after the header and its dashed rule; columns are counted from
        // the end because the type may be several words and the object ID is two. Example: "F1
        // Type 1C Custom yes yes no 12 0" gives 9 columns, emb at 4, encoding at 3 and type from
        // columns 1-2, "Type 1C".
        const QStringList cols = lines[i].split(u' ', Qt::SkipEmptyParts);
        if (cols.size() < 7)
            continue;
        PdfFontLine f;
        f.name = cols[0];
        f.embedded = cols[cols.size() - 5] == QStringLiteral("yes");
        f.encoding = cols[cols.size() - 6];
        f.type = cols.mid(1, cols.size() - 7).join(u' ');
        fonts.append(f);
    }
    return fonts;
}

inline int pdfPages(const QString &path)
{
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {path});
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

inline QString pdfInfo(const QString &path) { return toolOutput(QStringLiteral("pdfinfo"), {path}); }

} // namespace veltora::output::testing
