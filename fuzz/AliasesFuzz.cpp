// The alias file Kivo.aliases, read when the session's work directory is set.
#include "fuzz/FuzzSupport.h"
#include "platform/db/Session.h"
#include <QDir>
#include <QFile>

TFuzzReader FuzzReader()
{
    TFuzzReader r;
    r.Read = [](const QByteArray& input) {
        // A directory per input: the settings reader keeps what it read of a file by its name.
        static int n = 0;
        const QString dir = ScratchDir() + QStringLiteral("aliases%1/").arg(++n);
        QDir().mkpath(dir);
        WriteSeed(dir, QStringLiteral("Kivo.aliases"), input);
        {
            TSessionDirScope scope(dir);
            QStringList params;
            for (const QString& alias : Session().AliasNames()) {
                Session().GetAliasDriverName(alias);
                Session().GetAliasParams(alias, params);
            }
        }
        QDir(dir).removeRecursively();
    };
    r.Seeds = [](const QString&, const QString& dir) {
        const QString work = ScratchDir() + QStringLiteral("seed/");
        QDir().mkpath(work);
        TSessionDirScope scope(work);
        Session().AddStandardAlias(QStringLiteral("SALES"), QStringLiteral("data/sales.sqlite"));
        Session().AddAlias(QStringLiteral("CENTRAL"), QStringLiteral("POSTGRES"),
                           {QStringLiteral("HOST=db.example.org"), QStringLiteral("PORT=5432"),
                            QStringLiteral("DATABASE=central"), QStringLiteral("USER=report")});
        Session().SaveConfigFile();
        QFile::copy(Session().AliasFileName(), dir + QStringLiteral("/Kivo.aliases"));
    };
    return r;
}
