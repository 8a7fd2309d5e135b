/*
 * WriteFileSafely follows a symlink to its target, creates a temporary file beside it with
 * mkostemp, gives it the old file's mode, writes the bytes in pieces through WriteAll, then
 * fsyncs, closes, renames it over the target and fsyncs the folder. Each of these steps is
 * reported to the observer that SetSaveObserver installs. Once the temporary exists, any failure
 * closes and unlinks it and throws EStreamError through Fail. When the folder refuses the
 * temporary but the target is writable, WriteInPlace truncates and rewrites the target instead.
 * CopyFileSafely reads the whole source through QFile and hands the bytes to WriteFileSafely; the
 * observer and piece size are file-wide state shared by every save.
 */
#include "platform/SafeFile.h"
#include "platform/MemoryStream.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The piece size used whenever SetSaveObserver is given zero or a negative size.
constexpr qint64 DefaultPiece = 1 << 20;

std::function<void(const TSaveProgress&)> saveObserver;
qint64 piece = DefaultPiece;

void Report(TSaveStep step, const QString& target, qint64 written)
{
    if (saveObserver)
        saveObserver(TSaveProgress{step, target, written});
}

// Callers capture errno before close or other calls can overwrite it, so the message carries the
// error of the failing step.
[[noreturn]] void Fail(const char* what, const QString& path, int error)
{
    throw EStreamError(std::string(what) + " \"" + QFileInfo(path).absoluteFilePath().toStdString()
                       + "\": " + std::strerror(error));
}

// Writes all bytes in pieces, reporting each; false with errno set when the disk refuses.
bool WriteAll(int fd, const QByteArray& bytes, const QString& target)
{
    const char* data = bytes.constData();
    const qint64 n = bytes.size();
    qint64 done = 0;
    while (done < n) {
        // With a piece of 1 MB and 2.5 MB of bytes, end becomes 1, 2 and 2.5 MB, so Written is
        // reported three times; a short write loops inside until end is reached.
        const qint64 end = done + std::min(piece, n - done);
        while (done < end) {
            const ssize_t w = ::write(fd, data + done, static_cast<size_t>(end - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            // A write of zero bytes would leave done unchanged and loop forever, so it is treated
            // as a full disk.
            if (w == 0) {
                errno = ENOSPC;
                return false;
            }
            done += w;
        }
        Report(TSaveStep::Written, target, done);
    }
    return true;
}

mode_t NewFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and restored at once; a mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The target written in place: for a folder that takes no new file while the file itself may be
// written. A crash meanwhile can leave the file cut short; there is no other way to save there.
void WriteInPlace(const QString& path, const QByteArray& name, const QByteArray& bytes)
{
    // There is no O_CREAT: the file must already exist, which the caller has checked with access.
    const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        Fail("Cannot create file", path, errno);
    Report(TSaveStep::Created, path, 0);
    if (!WriteAll(fd, bytes, path) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        Fail("Cannot write file", path, error);
    }
    if (::close(fd) != 0)
        Fail("Cannot write file", path, errno);
    Report(TSaveStep::Flushed, path, bytes.size());
}
} // namespace

void SetSaveObserver(std::function<void(const TSaveProgress&)> observer, qint64 pieceSize)
{
    saveObserver = std::move(observer);
    piece = pieceSize > 0 ? pieceSize : DefaultPiece;
}

void WriteFileSafely(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    // A link is followed: the file it names is replaced and the link stays a link.
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    if (QFileInfo(target).isDir())
        Fail("Cannot create file", path, EISDIR);
    const QByteArray name = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());

    // mkostemp fills in the six X characters in place, so temporary then holds the real name used
    // by unlink and rename.
    QByteArray temporary = name + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // The in-place write is used only when creating the temporary was refused for permission
        // and the target itself is writable.
        if ((error == EACCES || error == EPERM) && ::access(name.constData(), W_OK) == 0) {
            WriteInPlace(path, name, bytes);
            return;
        }
        Fail("Cannot create file", path, error);
    }
    // Nothing of a failed write stays behind.
    const auto discard = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        Fail("Cannot write file", path, error);
    };
    struct stat old {};
    // An existing target's setuid, setgid and sticky bits are carried over along with its
    // permissions.
    const mode_t mode = ::stat(name.constData(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    ::fchmod(fd, mode);
    Report(TSaveStep::Created, target, 0);
    if (!WriteAll(fd, bytes, target) || ::fsync(fd) != 0)
        discard(errno);
    // fd is cleared before the close result is checked, so discard does not close the descriptor a
    // second time.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        discard(errno);
    Report(TSaveStep::Flushed, target, bytes.size());
    // The temporary sits in the target's folder, so the rename replaces the target in one step on
    // the same file system.
    if (::rename(temporary.constData(), name.constData()) != 0)
        discard(errno);
    Report(TSaveStep::Renamed, target, bytes.size());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // some file systems cannot flush a folder; the file itself is on the disk
        ::close(dir);
    }
    Report(TSaveStep::FolderFlushed, target, bytes.size());
}

void CopyFileSafely(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw EStreamError("Cannot open file \"" + QFileInfo(from).absoluteFilePath().toStdString()
                           + "\": " + source.errorString().toStdString());
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw EStreamError("Cannot read file \"" + QFileInfo(from).absoluteFilePath().toStdString()
                           + "\": " + source.errorString().toStdString());
    WriteFileSafely(to, bytes);
}
