#pragma once
// The data-aware controls of the engine layer: an edit, a memo and a picture that follow one field
// of a data source, and a navigator with ten buttons that moves and edits the data source's
// dataset. What the user types is written back to the record when the control is left (or with
// Enter in an edit): the dataset is put into edit state, the field takes the text and the record
// is posted, which writes it to its table by its key. A write the engine refuses is reported with
// the engine's message, the dataset is put back as it was, and the control keeps what was typed,
// so that it can be corrected and written again; Escape gives the stored value back.
#include "platform/Color.h"
#include "platform/db/DataSet.h"
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <bitset>
#include <functional>

// Writes a text into a field of the current record and posts it. False with the engine's (or the
// dataset's) message in error; the dataset is then back in the state it had.
bool PostFieldText(TDataSource* source, TField* field, const QString& text, QString& error);

// Where the controls say that a write failed; without a handler the message is shown in a
// message box.
using TWriteErrorHandler = std::function<void(const QString& message)>;
void ReportWriteError(const TWriteErrorHandler& handler, const QString& message);

// A data link that follows one field, named, of its data source; it finds the field again each
// time the dataset opens.
class TFieldDataLink : public TDataLink {
public:
    QString FieldName;
    // The field, or nil while the data source has no open dataset with that field.
    TField* Field() const;
    // The record moved, changed or was reloaded, or the dataset opened or closed.
    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;

    void ActiveChanged() override { Changed(); }
    void DataSetChanged() override { Changed(); }
    void DataSetScrolled(int) override { Changed(); }
    void RecordChanged(TField* field) override;
    void LayoutChanged() override { Changed(); }
    void EditingChanged() override;

private:
    void Changed();
};

// An edit of one field.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent);
    ~TDBEdit() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return link_.FieldName; }
    void SetDataField(const QString& fieldName);
    TField* Field() const { return link_.Field(); }
    // Whether the control may change the data (besides what the dataset allows).
    bool ReadOnlyControl = false;
    // What the user typed and has not yet been written.
    bool UserModified() const { return modified_; }
    // Writes what was typed; false (after the message) when the write failed.
    bool Commit();
    // Gives the stored value back.
    void Revert();
    TWriteErrorHandler OnWriteError;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void Show();
    TFieldDataLink link_;
    bool modified_ = false;
    bool busy_ = false;
    int modifiedRecord_ = 0;
};

// A memo of one (text) field.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent);
    ~TDBMemo() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return link_.FieldName; }
    void SetDataField(const QString& fieldName);
    TField* Field() const { return link_.Field(); }
    bool UserModified() const { return modified_; }
    bool Commit();
    void Revert();
    TWriteErrorHandler OnWriteError;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void Show();
    TFieldDataLink link_;
    bool modified_ = false;
    bool busy_ = false;
    int modifiedRecord_ = 0;
};

// A picture of one field holding the bytes of a picture file (BMP, PNG, JPEG, GIF).
class TDBImage : public QWidget {
    Q_OBJECT
public:
    explicit TDBImage(QWidget* parent);
    ~TDBImage() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return link_.FieldName; }
    void SetDataField(const QString& fieldName);
    TField* Field() const { return link_.Field(); }
    // The picture follows every record move while set; otherwise only LoadPicture fetches it.
    bool AutoDisplay = true;
    // Fetches the field's picture; a null picture when the field is empty or holds no picture.
    void LoadPicture();
    const QImage& Picture() const { return picture_; }
    // Decodes the bytes of a picture file; false for anything else.
    static bool DecodePicture(const QByteArray& bytes, QImage& image);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TFieldDataLink link_;
    QImage picture_;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
constexpr int NavigateButtonCount = 10;
using TNavigateButtons = std::bitset<NavigateButtonCount>;

// Ten buttons in a row that move through a dataset and edit it: first, prior, next, last, insert,
// delete, edit, post, cancel and refresh. Buttons that cannot act on the dataset as it stands are
// disabled; the buttons take the focus, so that an edit being left writes its text first.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent);
    ~TDBNavigator() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    TNavigateButtons VisibleButtons() const { return visible_; }
    void SetVisibleButtons(TNavigateButtons buttons);
    static TNavigateButtons AllButtons() { return TNavigateButtons().set(); }
    // First, prior, next, last and refresh: the buttons of a dataset that cannot be changed.
    static TNavigateButtons BrowseButtons();
    QToolButton* Button(TNavigateBtn which) const { return buttons_[size_t(which)]; }
    // The hints of the ten buttons, in button order.
    void SetHints(const QStringList& hints);
    // Asked before a record is deleted; without it the record is deleted at once.
    std::function<bool()> ConfirmDelete;
    TWriteErrorHandler OnWriteError;
    // After a button's action.
    std::function<void(TNavigateBtn)> OnClick;
    // Runs a button's action as a click does.
    void BtnClick(TNavigateBtn which);
    void UpdateButtons();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Arrange();
    class TNavLink : public TDataLink {
    public:
        TDBNavigator* Owner = nullptr;
        void ActiveChanged() override { Owner->UpdateButtons(); }
        void DataSetChanged() override { Owner->UpdateButtons(); }
        void DataSetScrolled(int) override { Owner->UpdateButtons(); }
        void EditingChanged() override { Owner->UpdateButtons(); }
    };
    TNavLink link_;
    std::array<QToolButton*, NavigateButtonCount> buttons_{};
    TNavigateButtons visible_ = AllButtons();
};
