#pragma once
// TObjectList: an ordered list of designable objects (and data sources) that owns them.
#include "platform/Component.h"
#include "platform/Types.h"
#include <QPointer>
#include <QString>
#include <vector>

class TCanvas;
class TDynPanel;
class TMemoryStream;

// The program's version and date at the head of every object file.
constexpr double ProgramVersionNumber = 0.1;
double ProgramVersionDate(); // 20 September 2002

// The heading of a project or object file: version number, version date, the writer's screen
// height and width.
struct TFileHeading {
    double Number = 0.0;
    double Date = 0.0;
    Int32 ScreenHeight = 0, ScreenWidth = 0;
    // Whether the heading is one this program writes: a finite version number above 0 and below
    // 1000, a date between 1 January 1900 and the year 9999, screen sizes above 0. Another file
    // read as a heading gives numbers far outside (a text file's letters make a version such as
    // 1.4e+219), so it is told apart from a damaged file of ours.
    bool Plausible() const;
    // Whether this program reads the version (it is not newer than ProgramVersionNumber).
    bool Readable() const { return Plausible() && Number <= ProgramVersionNumber; }
};
// Reads the heading at the stream's position; false when the stream is too short for one.
bool ReadFileHeading(TMemoryStream& stream, TFileHeading& heading);
// The messages of a file that cannot be read, each with the file's name and an OK button:
// text 567 (not a project file), 568 (not an object file), 569 (damaged) or 573 (missing), and
// the version message (text 158 + version + text 159 + name) of a file of a newer version.
void ShowFileMessage(int text, const QString& fileName);
void ShowNewerVersion(const TFileHeading& heading, const QString& fileName);

class TObjectList {
public:
    TObjectList() = default;
    explicit TObjectList(int capacity) { items_.reserve(static_cast<size_t>(capacity)); }
    virtual ~TObjectList();
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;

    Int32 StoredCount = 0;
    QString ListName;
    void* ListOwner = this;
    TComponent* LastAdded = nullptr;

    int Count() const { return static_cast<int>(items_.size()); }
    TComponent* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
    TDynPanel* Panel(int i) const; // the entry as an object, nil for a data source
    int IndexOf(const TComponent* item) const;
    bool Contains(const TComponent* item) const { return IndexOf(item) >= 0; }
    const std::vector<TComponent*>& All() const { return items_; }

    virtual void Add(TComponent* object);
    void AddNew(TComponent* object);
    void AppendUnchecked(TComponent* object);
    void AppendUnique(TComponent* object);
    void InsertAt(int index, TComponent* object);
    void InsertGraphic(TDynPanel* shape);
    void Unlink(TComponent* object);
    void UnlinkAll();
    void FreeAt(int index);
    virtual void Clear();
    TComponent* Last() const { return items_.empty() ? nullptr : items_.back(); }

    void StoreAllLogicalBounds();
    void ApplyZoomAll(double factor);
    void PaintAllTo(TCanvas& canvas);
    void PaintGraphicsTo(TCanvas& canvas);

    // ---- streaming (ObjectListStream.cpp) ----
    // Int32 count, then WriteEntry of every entry in order. The stream is the shared stream
    // while the list is written.
    virtual void SaveToStream(TMemoryStream& stream);
    // Reads the count into StoredCount, then ReadEntry and AddLoaded for each entry; the entry at
    // the same position is loaded again where the kind allows it. Throws EStreamError on a
    // corrupt or truncated stream; the object being read when that happens is freed.
    virtual void LoadFromStream(TMemoryStream& stream);
    // The object's 32-byte kind descriptor, then the kind's complete save routine.
    void WriteEntry(TMemoryStream& stream, TComponent* object);
    // Reads one entry and returns the loaded object (nil for headers, footers, kinds nobody
    // registered and visual objects without a current parent, whose record is skipped).
    // reuse: the list's entry at the position being read, or nil.
    TComponent* ReadEntry(TMemoryStream& stream, TComponent* reuse = nullptr);
    // Adds a loaded object as its kind says (nothing for nil).
    void AddLoaded(TComponent* object);
    // The designer's delete and cut: the object leaves the list without being freed and is
    // listed in RemovedObjects() (database forms only leave the list).
    void RemoveObject(TComponent* object);
    // Frees a data source of the list.
    void FreeDataSource(TComponent* source);
    // The first entry whose name is exactly name (data sources, and objects by their Name), or nil.
    TComponent* FindByName(const QString& name) const;

    // The object file: version, date, screen height and width, then the list; written with the
    // object-file flag set. Nothing is written to disk for an empty file name. On failure shows
    // "Save of" + name + "error" and returns false.
    bool SaveToFile(const QString& fileName);
    // Reads an object file into new objects and appends them to the list only when the whole
    // file was read; the file's version goes into FileVersion. A file that is not an object file,
    // one written by a newer version and a corrupt or truncated one each show one message naming
    // the file. Either way the list, the current parent, form and list are left as they were and
    // false is returned.
    bool LoadFromFile(const QString& fileName);
    // Writes one object alone as an object file (the object stays where it is).
    static bool SaveObjectToFile(TComponent* object, const QString& fileName);

protected:
    void AdoptOwnerList(TComponent* object);
    std::vector<TComponent*> items_;

private:
    // Skips the record of an object that is not loaded, by the end position in its header.
    static void SkipRecord(TMemoryStream& stream, Int32 code);
    // Moves the entries of a list read from a file to the end of this one.
    void TakeOver(TObjectList& loaded);

    // Objects that left this list through RemoveObject still name it as theirs, so that they can
    // be brought back; they forget it when the list goes.
    struct TLifetime {
        TObjectList* List;
        std::vector<QPointer<QObject>> Departed;
        ~TLifetime();
    };
    TLifetime lifetime_{this, {}};
};
