#pragma once
// What the printing tests read back from the PDF files they print, with poppler's tools
// (package poppler-utils, which ./test installs): the text of a file or of one page, the number
// of pages.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A program on the path, or empty.
inline QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The text of a PDF, or of one of its pages (from 1); with layout, lines keep their columns.
inline QString PdfText(const QString& pdf, int page = 0, bool layout = false)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    if (layout)
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(Tool("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages of a PDF, or -1.
inline int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(Tool("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}
