#pragma once
// Writing a file so that a crash or power loss at any moment leaves either the old file or the
// new one whole, never a mixture or a stump: every file the program saves goes through here.
//
// The bytes go into a new temporary file beside the target ("<name>.<6 characters>"), which is
// flushed to the disk (fsync) and closed, then takes the target's place in one rename; the folder
// is flushed too, so that the rename itself survives. The new file keeps the old file's
// permissions (a new one gets the usual ones, 0666 less the umask). Where the folder allows no new
// file but the target itself is writable, the target is written in place, as the only way left.
#include <QByteArray>
#include <QString>
#include <functional>

// Writes bytes as the file path. Throws EStreamError (platform/MemoryStream.h) with the reason
// when it cannot; the target is then as it was and no temporary file stays behind.
void WriteFileSafely(const QString& path, const QByteArray& bytes);

// Copies the file from to the name to in the same way (to is replaced whole or not at all).
void CopyFileSafely(const QString& from, const QString& to);

// The steps of a safe write, reported to the observer (for tests that stop a save at each one).
enum class TSaveStep {
    Created,      // the temporary file exists, still empty
    Written,      // another piece of the bytes is in the temporary file
    Flushed,      // the temporary file is on the disk and closed
    Renamed,      // it has taken the target's place
    FolderFlushed // the folder is on the disk
};
struct TSaveProgress {
    TSaveStep Step;
    QString Target;   // the file being written
    qint64 Written;   // bytes in the temporary file so far
};
// Installs an observer of every step (nullptr: none) and the size of the pieces written
// (0: the default of 1 MB).
void SetSaveObserver(std::function<void(const TSaveProgress&)> observer, qint64 pieceSize = 0);
