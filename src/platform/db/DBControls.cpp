/*
 * Each data-aware control holds a TFieldDataLink whose OnDataChange refreshes the control (Show or
 * LoadPicture) when the dataset opens, closes, scrolls or changes. Typing sets modified_ and
 * remembers the record number, and Show keeps that text while the same record stays current.
 * Commit hands the text to PostFieldText, which edits, sets and posts the field, cancelling its
 * own edit on failure; errors go through ReportWriteError. busy_ stops the link's notifications
 * during a post from refreshing the control, and in the memo it also stops setPlainText from
 * counting as typing. The navigator's own link calls UpdateButtons on every notification, and
 * BtnClick maps each button to one dataset call.
 */
#include "platform/db/DBControls.h"
#include "platform/Dialogs.h"
#include "platform/Jpeg.h"
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// ---- writing back ----

bool PostFieldText(TDataSource* source, TField* field, const QString& text, QString& error)
{
    TDataSet* ds = field ? field->DataSet() : nullptr;
    // Nothing is touched unless the field belongs to the dataset behind this very source and that
    // dataset is open.
    if (!source || !ds || source->DataSet() != ds || !ds->Active()) {
        error = QStringLiteral("The field is not bound to an open dataset");
        return false;
    }
    // When an edit or insert is already under way, the field is set and posted within it, and a
    // failure does not cancel it.
    const bool wasEditing = ds->State() == dsEdit || ds->State() == dsInsert;
    if (!wasEditing) {
        // An unchanged text needs no Edit and Post, so nothing is written to the table.
        if (field->AsString() == text)
            return true; // nothing to write
        if (!ds->Edit()) {
            error = ds->LastError();
            return false;
        }
    }
    if (!field->SetAsString(text) || !ds->Post()) {
        error = ds->LastError();
        // The record stays as it is stored; the control keeps the text.
        if (!wasEditing)
            ds->Cancel();
        return false;
    }
    return true;
}

void ReportWriteError(const TWriteErrorHandler& handler, const QString& message)
{
    if (handler)
        handler(message);
    else
        TDialogs::Get().MessageDlg(message, TMsgDlgType::Error, mbOK);
}

// ---- the field link ----

TField* TFieldDataLink::Field() const
{
    TDataSet* ds = DataSet();
    // The field is looked up by name on every call, so it is found again after the dataset
    // reopens; the result is nullptr while the dataset is closed or the name is empty.
    return ds && ds->Active() && !FieldName.isEmpty() ? ds->FindField(FieldName) : nullptr;
}

void TFieldDataLink::RecordChanged(TField* field)
{
    // A null field stands for the whole record; a change to another field is ignored.
    if (!field || field == Field())
        Changed();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::Changed()
{
    if (OnDataChange)
        OnDataChange();
}

namespace {
// The record a control's typed text belongs to.
int CurrentRecord(const TFieldDataLink& link)
{
    TDataSet* ds = link.DataSet();
    return ds ? ds->RecNo() : 0;
}

bool CanWrite(const TFieldDataLink& link)
{
    TField* f = link.Field();
    // DataSet() cannot be null once Field() has found a field.
    return f && !f->ReadOnly() && link.DataSet()->CanModify() && link.DataSource()->Enabled();
}
} // namespace

// ---- edit ----

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent)
{
    link_.OnDataChange = [this] { Show(); };
    connect(this, &QLineEdit::textEdited, this, [this] {
        // The record number is taken only at the first keystroke. After typing on record 3 and
        // scrolling to record 4, Show replaces the typed text with record 4's value.
        if (!modified_)
            modifiedRecord_ = CurrentRecord(link_);
        modified_ = true;
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { Commit(); });
    Show();
}

TDBEdit::~TDBEdit()
{
    // Cleared so that the link, which outlives this body, cannot call Show on a widget being
    // destroyed.
    link_.OnDataChange = nullptr;
}

void TDBEdit::SetDataSource(TDataSource* source)
{
    link_.SetDataSource(source);
    // Typed text belonged to the old binding and is dropped.
    modified_ = false;
    Show();
}

void TDBEdit::SetDataField(const QString& fieldName)
{
    link_.FieldName = fieldName;
    modified_ = false;
    Show();
}

void TDBEdit::Show()
{
    // Edit and Post inside Commit notify the link; the text is left alone meanwhile, and Commit
    // calls Show itself afterwards.
    if (busy_)
        return;
    TField* f = link_.Field();
    // Typed text stays while its record is the current one.
    if (modified_ && f && modifiedRecord_ == CurrentRecord(link_))
        return;
    modified_ = false;
    setText(f ? f->AsString() : QString());
    // Rechecked on every refresh, because the field, the dataset or the source may have become
    // read-only.
    setReadOnly(ReadOnlyControl || !CanWrite(link_));
}

bool TDBEdit::Commit()
{
    if (!modified_ || busy_)
        return true;
    TField* f = link_.Field();
    if (!f)
        return false;
    busy_ = true;
    QString error;
    const bool ok = PostFieldText(link_.DataSource(), f, text(), error);
    busy_ = false;
    // On failure modified_ stays set, so Show keeps the typed text for correction and another try.
    if (!ok) {
        ReportWriteError(OnWriteError, error);
        return false;
    }
    modified_ = false;
    Show();
    return true;
}

void TDBEdit::Revert()
{
    modified_ = false;
    Show();
}

void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    // Escape is consumed only when there is unwritten text; otherwise the line edit handles it as
    // usual.
    if (e->key() == Qt::Key_Escape && modified_) {
        Revert();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A failed write is reported, but the focus still moves on.
    Commit();
}

// ---- memo ----

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    link_.OnDataChange = [this] { Show(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText in Show emits textChanged, and busy_ keeps that from counting as typing.
        if (busy_)
            return;
        if (!modified_)
            modifiedRecord_ = CurrentRecord(link_);
        modified_ = true;
    });
    Show();
}

TDBMemo::~TDBMemo()
{
    link_.OnDataChange = nullptr;
}

void TDBMemo::SetDataSource(TDataSource* source)
{
    link_.SetDataSource(source);
    modified_ = false;
    Show();
}

void TDBMemo::SetDataField(const QString& fieldName)
{
    link_.FieldName = fieldName;
    modified_ = false;
    Show();
}

void TDBMemo::Show()
{
    if (busy_)
        return;
    TField* f = link_.Field();
    if (modified_ && f && modifiedRecord_ == CurrentRecord(link_))
        return;
    busy_ = true;
    setPlainText(f ? f->AsString() : QString());
    busy_ = false;
    modified_ = false;
    setReadOnly(!CanWrite(link_));
}

bool TDBMemo::Commit()
{
    if (!modified_ || busy_)
        return true;
    TField* f = link_.Field();
    if (!f)
        return false;
    busy_ = true;
    QString error;
    const bool ok = PostFieldText(link_.DataSource(), f, toPlainText(), error);
    busy_ = false;
    if (!ok) {
        ReportWriteError(OnWriteError, error);
        return false;
    }
    modified_ = false;
    Show();
    return true;
}

void TDBMemo::Revert()
{
    modified_ = false;
    Show();
}

void TDBMemo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && modified_) {
        Revert();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    Commit();
}

// ---- picture ----

TDBImage::TDBImage(QWidget* parent) : QWidget(parent)
{
    link_.OnDataChange = [this] {
        // With AutoDisplay off, the picture stays as it is until LoadPicture is called.
        if (AutoDisplay)
            LoadPicture();
    };
}

TDBImage::~TDBImage()
{
    link_.OnDataChange = nullptr;
}

void TDBImage::SetDataSource(TDataSource* source)
{
    link_.SetDataSource(source);
    if (AutoDisplay)
        LoadPicture();
}

void TDBImage::SetDataField(const QString& fieldName)
{
    link_.FieldName = fieldName;
    if (AutoDisplay)
        LoadPicture();
}

bool TDBImage::DecodePicture(const QByteArray& bytes, QImage& image)
{
    if (bytes.isEmpty())
        return false;
    QImage decoded;
    // FF D8 is the JPEG start marker; other bytes go to Qt's format detection.
    if (bytes.startsWith("\xFF\xD8")) {
        if (!DecodeJpeg(bytes, decoded))
            return false;
    } else if (!decoded.loadFromData(bytes)) {
        return false;
    }
    // image is overwritten only after a decoder succeeded, and the result can still be a null
    // picture.
    image = decoded;
    return !image.isNull();
}

void TDBImage::LoadPicture()
{
    QImage image;
    TField* f = link_.Field();
    // Anything other than a non-null blob field leaves picture_ null, which paintEvent draws as
    // bare background.
    if (f && f->IsBlob() && !f->IsNull())
        DecodePicture(f->AsBytes(), image);
    picture_ = image;
    update();
}

void TDBImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    if (picture_.isNull())
        return;
    // A 400x200 picture in a 100x100 widget scales to 100x50 and is drawn at (0, 25).
    const QSize s = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), picture_);
}

// ---- navigator ----

namespace {
// The glyph of a button, drawn in the given colour on a 16 x 16 picture.
QIcon NavigatorGlyph(TNavigateBtn which, const QColor& color)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.setBrush(color);
    // x is the left edge of a triangle 6 pixels wide, spanning y 3 to 13, with its tip pointing
    // right when right is set.
    auto triangle = [&p](int x, bool right) {
        QPainterPath t;
        t.moveTo(right ? x : x + 6, 3);
        t.lineTo(right ? x + 6 : x, 8);
        t.lineTo(right ? x : x + 6, 13);
        t.closeSubpath();
        p.drawPath(t);
    };
    switch (which) {
    case nbFirst: p.drawLine(4, 3, 4, 13); triangle(6, false); break;
    case nbPrior: triangle(5, false); break;
    case nbNext: triangle(5, true); break;
    case nbLast: triangle(4, true); p.drawLine(12, 3, 12, 13); break;
    case nbInsert: p.drawLine(8, 3, 8, 13); p.drawLine(3, 8, 13, 8); break;
    case nbDelete: p.drawLine(3, 8, 13, 8); break;
    case nbEdit: {
        QPainterPath t;
        t.moveTo(3, 12);
        t.lineTo(8, 4);
        t.lineTo(13, 12);
        t.closeSubpath();
        p.drawPath(t);
        break;
    }
    case nbPost: p.setBrush(Qt::NoBrush); p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 4)})); break;
    case nbCancel: p.drawLine(4, 4, 12, 12); p.drawLine(12, 4, 4, 12); break;
    case nbRefresh:
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 30 degrees and spans 300,
        // leaving a gap on the right for the arrowhead.
        p.drawArc(QRect(3, 3, 10, 10), 30 * 16, 300 * 16);
        p.drawLine(12, 3, 12, 7);
        p.drawLine(12, 7, 8, 7);
        break;
    }
    return QIcon(pm);
}
} // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    // Owner lets the link's overrides reach UpdateButtons; the destructor clears it and detaches
    // the source.
    link_.Owner = this;
    for (int i = 0; i < NavigateButtonCount; ++i) {
        auto* b = new QToolButton(this);
        const auto which = static_cast<TNavigateBtn>(i);
        b->setIcon(NavigatorGlyph(which, palette().color(QPalette::ButtonText)));
        b->setAutoRaise(false);
        // Taking the focus makes an edit being left write what was typed before the button acts.
        b->setFocusPolicy(Qt::StrongFocus);
        connect(b, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        // Buttons are indexed by their TNavigateBtn value, the same order as the enabled table and
        // SetHints.
        buttons_[size_t(i)] = b;
    }
    resize(NavigateButtonCount * 24, 24);
    Arrange();
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    link_.Owner = nullptr;
    link_.SetDataSource(nullptr);
}

TNavigateButtons TDBNavigator::BrowseButtons()
{
    TNavigateButtons b;
    for (TNavigateBtn w : {nbFirst, nbPrior, nbNext, nbLast, nbRefresh})
        b.set(size_t(w));
    return b;
}

void TDBNavigator::SetDataSource(TDataSource* source)
{
    link_.SetDataSource(source);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(TNavigateButtons buttons)
{
    visible_ = buttons;
    Arrange();
}

void TDBNavigator::SetHints(const QStringList& hints)
{
    for (int i = 0; i < NavigateButtonCount && i < hints.size(); ++i)
        buttons_[size_t(i)]->setToolTip(hints[i]);
}

void TDBNavigator::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Arrange();
}

void TDBNavigator::Arrange()
{
    const int n = static_cast<int>(visible_.count());
    int x = 0;
    int shown = 0;
    for (int i = 0; i < NavigateButtonCount; ++i) {
        QToolButton* b = buttons_[size_t(i)];
        if (!visible_.test(size_t(i))) {
            b->hide();
            continue;
        }
        // The width is shared out evenly; the last buttons take what the division leaves.
        const int right = n > 0 ? width() * (shown + 1) / n : 0;
        b->setGeometry(x, 0, std::max(1, right - x), height());
        b->show();
        x = right;
        ++shown;
    }
}

void TDBNavigator::UpdateButtons()
{
    TDataSet* ds = link_.DataSet();
    const bool active = link_.Active();
    // ds may be null while the link is inactive, so every dataset call is guarded by active.
    const TDataSetState state = active ? ds->State() : dsInactive;
    const bool browsing = state == dsBrowse;
    const bool editing = state == dsEdit || state == dsInsert;
    const int recNo = active ? ds->RecNo() : 0;
    const int count = active ? ds->RecordCount() : 0;
    const bool modify = active && ds->CanModify();
    // RecNo counts from 1: on record 1 of 5 first and prior are off, on record 5 next and last are
    // off, and an empty dataset disables all four.
    const std::array<bool, NavigateButtonCount> enabled = {
        browsing && recNo > 1,                 // first
        browsing && recNo > 1,                 // prior
        browsing && recNo < count,             // next
        browsing && recNo < count,             // last
        browsing && modify,                    // insert
        browsing && modify && count > 0,       // delete
        browsing && modify && count > 0,       // edit
        editing,                               // post
        editing,                               // cancel
        browsing,                              // refresh
    };
    for (int i = 0; i < NavigateButtonCount; ++i)
        buttons_[size_t(i)]->setEnabled(enabled[size_t(i)]);
}

void TDBNavigator::BtnClick(TNavigateBtn which)
{
    TDataSet* ds = link_.DataSet();
    if (!ds || !link_.Active())
        return;
    // A move from an edited record writes it first; when that fails the cursor stays.
    const bool wasEditing = ds->State() == dsEdit || ds->State() == dsInsert;
    bool ok = true;
    switch (which) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ok = ds->Insert(); break;
    case nbDelete:
        // Declining the confirmation skips the error report, UpdateButtons and OnClick.
        if (ConfirmDelete && !ConfirmDelete())
            return;
        ok = ds->Delete();
        break;
    case nbEdit: ok = ds->Edit(); break;
    case nbPost: ok = ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ok = ds->Refresh(); break;
    }
    // This relies on the four moves coming first in the enum. A dataset still in edit or insert
    // after a move means the implied post failed.
    if (which <= nbLast && wasEditing && (ds->State() == dsEdit || ds->State() == dsInsert))
        ok = false;
    if (!ok)
        ReportWriteError(OnWriteError, ds->LastError());
    UpdateButtons();
    if (OnClick)
        OnClick(which);
}
