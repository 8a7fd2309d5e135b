#pragma once
// A fresh SQLite database for a benchmark, written fast (no journal, no syncing) on a connection of
// its own that goes again afterwards. fill gets the open connection and a query on it, writes the
// rows and returns whether it wrote them all.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

template <class Fill>
bool WriteBenchDatabase(const QString& path, Fill fill)
{
    const QString conn = QStringLiteral("bench.generate");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
            q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            db.transaction();
            ok = fill(db, q) && db.commit();
            if (!ok)
                std::fprintf(stderr, "generating failed: %s\n", qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}
