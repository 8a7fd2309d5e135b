#pragma once
// The designer's configuration file Kivo.cnf: Int32 total size, Int32 language, bytes autosave,
// reserved, rulers and help lines, the work directory, six recent files and the designer's own
// common record. A file whose total size is not its real size is ignored as a whole.
#include "platform/Types.h"
#include <QByteArray>
#include <QString>
#include <QStringList>

class TDynPanel;
class TMemoryStream;

struct TConfigHead {
    Int32 Language = 0;
    bool Autosave = false;
    quint8 Reserved = 0;
    bool Rulers = false;
    bool HelpLines = false;
    QString WorkDir;
    qint64 TailPosition = 0; // where the recent files begin
};

// The first half, from the stream's start: false (head untouched) when the stored total size is
// not the stream's size or the fields do not fit.
bool ReadConfigHead(TMemoryStream& s, TConfigHead& head);
// The second half, from head.TailPosition: the six recent files and the designer's record, read
// into record. False when it breaks off; record may then be read in part, so the designer first
// reads into a scratch object.
bool ReadConfigTail(TMemoryStream& s, const TConfigHead& head, QStringList& recent, TDynPanel& record);
// The whole file. The record is written as it stands; a record that cannot be written ends the file
// where it broke off (the total size stays true).
QByteArray ConfigBytes(const TConfigHead& head, const QStringList& recent, TDynPanel& record);
