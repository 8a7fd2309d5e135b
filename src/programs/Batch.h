#pragma once
// The command-line companion of the designer: shows what a project or object file holds and
// writes the sample projects the program ships.
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QTextStream;

// Runs "info FILE", "demo DIR", "demo-data ALIAS [DIR]" or "render FILE (--pdf OUT.pdf | --png DIR
// [--dpi N]) [--form N]"; returns the exit status.
int RunBatch(const QStringList& args, QTextStream& out, QTextStream& err);

// The outline of a project (.KvR) or object (.KvO) file; false with a message when it cannot be read.
bool FileOutline(const QString& fileName, QJsonObject& outline, QString& error);

// What render writes: a PDF file, or one PNG picture per page at Dpi dots per inch into PngDir;
// every form of the project, or only form number Form (counted from 1).
struct TRenderOptions {
    QString Pdf;
    QString PngDir;
    int Dpi = 96;
    int Form = 0;
};

// Prints a project's forms headless, as the preview's Print prints them, into one document; a long
// run writes a progress line to err now and then. False with the reason in error unless the
// output is complete.
bool RenderProject(const QString& fileName, const TRenderOptions& options, QTextStream& err, QString& error);

// Writes the sample projects into a directory; the names of the files written.
bool WriteDemoProjects(const QString& dir, QStringList& written, QString& error);

// Writes the demo tables and their data into the database of an alias of the alias file in dir
// (the program's directory when empty), for instance a PostgreSQL server's.
bool WriteDemoData(const QString& alias, const QString& dir, QString& error);
