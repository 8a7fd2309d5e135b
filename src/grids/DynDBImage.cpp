#include "grids/DynDBImage.h"
#include "data/CloneTable.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "platform/MemoryStream.h"
#include "shell/Variable.h"
#include <cmath>

namespace {
// The aspect ratios a picture of at least one pixel each way can have inside an object that
// stays within the stored extents.
constexpr double MinAspect = 1.0 / 1000, MaxAspect = 1000;
} // namespace

TDynDBImage::TDynDBImage(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent)
{
    KindInfo = KindByCode(kcDBImage);
    Name = KindInfo.Name + NumberText;
    SetHint(Name);
    SetCaption(QString());
    PropertySet = PropertySets::DBImage();
    CollectPropertyRows();
    // Moved both ways; sized by its width only, the height follows the picture.
    Interaction = ibMoveX | ibMoveY | ibSizeWidth;
    AspectRatio = 1.0;
    KeepAspect = true;
    fetched_ = std::make_unique<TBKImage>();
    link_.OnDataChange = [this] { DataChanged(); };
}

TDynDBImage::~TDynDBImage()
{
    link_.OnDataChange = nullptr;
    // The picture is the object's own, not an entry of the project's list.
    Picture = nullptr;
    PictureFile.clear();
}

bool TDynDBImage::HoldsPictures(const TField* field)
{
    return field && (field->DataType() == ftGraphic || field->DataType() == ftTypedBinary);
}

int TDynDBImage::HeightForWidth(int width) const
{
    const int border = BorderPixels;
    const int h = 2 * border + RoundHalfEven(std::max(0, width - 2 * border) * AspectRatio);
    return std::clamp(h, 1, ToPixels(MaxStoredExtent));
}

void TDynDBImage::ShowPicture(const QImage& image)
{
    if (image.isNull()) {
        // A record without a picture shows none, not the one before it.
        fetched_->Bitmap = QImage();
        fetched_->GraphicKind = TBKImage::TGraphicKind::Empty;
        Picture = nullptr;
        PictureFile.clear();
    } else {
        AspectRatio = std::clamp(double(image.height()) / image.width(), MinAspect, MaxAspect);
        SetHeight(HeightForWidth(Width()));
        RecalcFrames();
        if (SelectedObject == this)
            if (auto* d = Designer())
                d->ShowHandles(this);
        fetched_->Bitmap = image;
        fetched_->GraphicKind = TBKImage::TGraphicKind::Bitmap;
        fetched_->FileName = DatabasePictureName();
        Picture = fetched_.get();
        PictureFile = DatabasePictureName();
    }
    if (!Loading && !PaintingForOutput)
        Repaint();
}

void TDynDBImage::FetchPicture()
{
    if (!DataField || !HasField) {
        KeepAspect = false;
        return;
    }
    KeepAspect = true;
    QImage image;
    if (!DataField->IsNull())
        TDBImage::DecodePicture(DataField->AsBytes(), image);
    ShowPicture(image);
}

void TDynDBImage::UpdateLayout()
{
    if (Loading)
        return;
    if (KeepAspect && AspectRatio != 0)
        SetHeight(HeightForWidth(Width()));
    TDynRichEdit::UpdateLayout();
}

void TDynDBImage::Activate()
{
    SelectedObject = this;
}

void TDynDBImage::Setpheight(Int32 value)
{
    if (value <= 0)
        return;
    if (AspectRatio == 0) {
        TDynRichEdit::Setpheight(value);
        return;
    }
    // The width that gives this height; the height follows the width.
    const Int32 border = BorderWidth;
    TDynRichEdit::Setpwidth(2 * border + RoundHalfEven(std::max(0, value - 2 * border) / AspectRatio));
}

void TDynDBImage::Setpwidth(Int32 value)
{
    if (value > 0)
        TDynRichEdit::Setpwidth(value);
}

void TDynDBImage::BindDataSource(TCloneDataSource* source)
{
    TDynRichEdit::BindDataSource(source);
    link_.SetDataSource(DataSource ? DataSource->DataSource : nullptr);
}

void TDynDBImage::BindField(TField* field)
{
    HasField = field != nullptr;
    // Only fields that hold pictures are bound; a field of another type binds nothing.
    if (field && !HoldsPictures(field))
        return;
    TDynRichEdit::BindField(field);
    link_.SetDataSource(DataSource ? DataSource->DataSource : nullptr);
    link_.FieldName = DataField ? DataField->FieldName() : QString();
    if (!DataField)
        ShowPicture(QImage());
    FetchPicture();
}

void TDynDBImage::DataEvent(int, qint64)
{
    DataChanged();
}

void TDynDBImage::DataChanged()
{
    if (DataField && HasField)
        FetchPicture();
}

void TDynDBImage::SaveEntry()
{
    TMemoryStream& s = Stream();
    s.WriteDouble(AspectRatio);
    TDynRichEdit::SaveToStream();
    CloseRecord();
}

void TDynDBImage::LoadEntry(double aspectRatio)
{
    AspectRatio = std::isfinite(aspectRatio) && aspectRatio >= MinAspect && aspectRatio <= MaxAspect ? aspectRatio : 1.0;
    TDynRichEdit::LoadFromStream();
    // The record names the picture "Datenbank": the picture comes from the field again.
    if (Picture != fetched_.get()) {
        Picture = nullptr;
        PictureFile.clear();
    } else {
        PictureFile = DatabasePictureName();
    }
}

namespace {
TKindEntry DBImageEntry()
{
    TKindEntry e = PanelKind<TDynDBImage>(
        kcDBImage, [](TDynDBImage& o) { o.SaveEntry(); }, [](TDynDBImage&) {});
    e.ReadLeading = [](TMemoryStream& s) -> std::any { return s.ReadDouble(); };
    e.Load = [](TComponent* object, const std::any& leading) {
        KindObject<TDynDBImage>(object, kcDBImage).LoadEntry(std::any_cast<double>(leading));
    };
    return e;
}
const TKindRegistrar DBImageKind(DBImageEntry());
} // namespace
