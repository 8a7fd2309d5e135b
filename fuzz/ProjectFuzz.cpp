// The project file reader, as the designer's Open reads a file aside before it opens it.
#include "fuzz/FuzzSupport.h"
#include "objects/DYNProject.h"
#include <QFile>
#include <QFileInfo>
#include <QWidget>

TFuzzReader FuzzReader()
{
    TFuzzReader r;
    r.Read = ReadFile(QStringLiteral(".KvR"), [](const QString& path) { TDYNProject::CheckFile(path); });
    r.Seeds = [](const QString& samples, const QString& dir) {
        for (const QString& file : SampleProjects(samples))
            QFile::copy(file, dir + QLatin1Char('/') + QFileInfo(file).fileName());
    };
    return r;
}
