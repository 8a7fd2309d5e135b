// The designer's configuration file Kivo.cnf, both halves as the designer reads them at start.
#include "designer/ConfigFile.h"
#include "fuzz/FuzzSupport.h"
#include "objects/DYNPanel.h"
#include "platform/MemoryStream.h"

TFuzzReader FuzzReader()
{
    TFuzzReader r;
    r.Read = [](const QByteArray& input) {
        TMemoryStream s(input);
        TConfigHead head;
        if (!ReadConfigHead(s, head))
            return;
        QStringList recent;
        TDynPanel record(nullptr, nullptr);
        ReadConfigTail(s, head, recent, record);
    };
    // A configuration as the designer writes it: with and without recent files, each switch on.
    r.Seeds = [](const QString& samples, const QString& dir) {
        TDynPanel record(nullptr, nullptr);
        TConfigHead head;
        head.Language = 1;
        head.WorkDir = samples + QLatin1Char('/');
        WriteSeed(dir, QStringLiteral("plain.cnf"), ConfigBytes(head, {}, record));
        head.Autosave = head.Rulers = head.HelpLines = true;
        const QStringList recent = SampleProjects(samples);
        WriteSeed(dir, QStringLiteral("recent.cnf"), ConfigBytes(head, recent, record));
    };
    return r;
}
