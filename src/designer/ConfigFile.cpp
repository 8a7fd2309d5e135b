/*
 * Reads and writes the designer's configuration bytes in a fixed order. ReadConfigHead checks the
 * leading total size and reads the fixed fields, recording where the rest begins in TailPosition,
 * so ReadConfigTail must run after it. ConfigBytes writes the same order with a zero size
 * placeholder that it patches at the end. ConfigStreamScope points the shared globals
 * SharedStream, ObjectFileMode and Loading at this stream while the record loads or saves, and
 * restores them when it leaves scope, including on exceptions.
 */
#include "designer/ConfigFile.h"
#include "objects/DYNPanel.h"
#include "platform/MemoryStream.h"
#include "shell/Variable.h"

namespace {
// The stream is the shared stream while the designer's record is read or written, with the
// object-file flag set: the designer's record carries no picture reference.
struct ConfigStreamScope {
    // The member initialisers capture the old values before the constructor body overwrites them.
    TMemoryStream* previousStream = SharedStream;
    bool previousMode = ObjectFileMode;
    bool previousLoading = Loading;
    explicit ConfigStreamScope(TMemoryStream* s, bool loading)
    {
        SharedStream = s;
        ObjectFileMode = true;
        if (loading)
            Loading = true;
    }
    // Runs during exception unwinding too, so a failed record read still restores the globals.
    ~ConfigStreamScope()
    {
        SharedStream = previousStream;
        ObjectFileMode = previousMode;
        Loading = previousLoading;
    }
};
} // namespace

bool ReadConfigHead(TMemoryStream& s, TConfigHead& head)
{
    try {
        s.SetPosition(0);
        // E.g. a stream truncated to 100 bytes whose stored size says 120 is rejected here before
        // any field is read.
        if (s.ReadInt32() != s.Size())
            return false;
        // Fields go into a local copy, so head is assigned only once every read has succeeded.
        TConfigHead h;
        h.Language = s.ReadInt32();
        h.Autosave = s.ReadByte() != 0;
        h.Reserved = s.ReadByte();
        h.Rulers = s.ReadByte() != 0;
        h.HelpLines = s.ReadByte() != 0;
        h.WorkDir = ReadText(s);
        h.TailPosition = s.Position();
        head = h;
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

bool ReadConfigTail(TMemoryStream& s, const TConfigHead& head, QStringList& recent, TDynPanel& record)
{
    try {
        s.SetPosition(head.TailPosition);
        QStringList files;
        // Exactly six strings are always read, empty ones included, matching the six ConfigBytes
        // writes.
        for (int i = 0; i < 6; ++i)
            files << ReadText(s);
        ConfigStreamScope scope(&s, true);
        record.LoadFromStream();
        // recent is assigned only after the record loaded, so a failure leaves it unchanged.
        recent = files;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray ConfigBytes(const TConfigHead& head, const QStringList& recent, TDynPanel& record)
{
    TMemoryStream s;
    s.WriteInt32(0);
    s.WriteInt32(head.Language);
    s.WriteByte(head.Autosave ? 1 : 0);
    s.WriteByte(head.Reserved);
    s.WriteByte(head.Rulers ? 1 : 0);
    s.WriteByte(head.HelpLines ? 1 : 0);
    WriteText(s, head.WorkDir);
    for (int i = 0; i < 6; ++i)
        WriteText(s, i < recent.size() ? recent[i] : QString());
    try {
        ConfigStreamScope scope(&s, false);
        record.SaveToStream();
    } catch (const EStreamError&) {
        // the file is written even when the record fails part-way
    }
    s.SetPosition(0);
    // The real size is patched over the placeholder after everything, including a record that
    // stopped part-way.
    s.WriteInt32(static_cast<Int32>(s.Size()));
    return s.Data();
}
