#pragma once
// TDynDBImage: the picture in a field of a data source (the bytes of a BMP, PNG, JPEG or GIF
// file), shown on a form and printed. The object keeps the picture's aspect ratio: its height
// follows its width, so a portrait picture gets a portrait frame. It fetches the picture again
// on every record move.
#include "objects/BilderListe.h"
#include "objects/DynRichEdit.h"
#include "platform/db/DBControls.h"
#include <memory>

class TDynDBImage : public TDynRichEdit {
    Q_OBJECT
public:
    TDynDBImage(TComponent* owner, QWidget* parent);
    ~TDynDBImage() override;

    // The picture's file name while the object shows a picture of its field (empty otherwise).
    static QString DatabasePictureName() { return QStringLiteral("Datenbank"); }

    // A field was given to BindField (also one that is not bound because it holds no pictures).
    bool HasField = false;

    // The height of a picture of this aspect ratio (height / width) in an object of this width,
    // both in pixels, with the border on either side.
    int HeightForWidth(int width) const;
    // Fetches the bound field's picture: the object takes its aspect ratio and shows it.
    void FetchPicture();
    // Whether the field type holds pictures.
    static bool HoldsPictures(const TField* field);

    void SetObjectName(const QString&) override {}
    void UpdateLayout() override;
    void Activate() override;
    void Setpheight(Int32 value) override;
    void Setpwidth(Int32 value) override;
    void BindDataSource(TCloneDataSource* source) override;
    void BindField(TField* field) override;
    void DataEvent(int event, qint64 info) override;
    void DataChanged() override;

    // The complete record: the aspect ratio (before the record's header), the content-host record,
    // closed.
    void SaveEntry();
    void LoadEntry(double aspectRatio);

private:
    void ShowPicture(const QImage& image);
    std::unique_ptr<TBKImage> fetched_;
    TFieldDataLink link_;
};
