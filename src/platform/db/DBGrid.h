#pragma once
// TDBGrid: the records of a data source as a table, a grid view over a model that reads the
// dataset's own store. The model holds no copy of the rows and the view paints only the rows in
// sight, so a table of any length scrolls without a widget or a copied value per row.
//
// The grid's current row is the dataset's current record, both ways. A cell typed into is written
// back at once (PostFieldText): a write the engine refuses is reported, and the cell keeps showing
// the typed text until it is written or the grid moves to another record.
#include "platform/Font.h"
#include "platform/GridView.h"
#include "platform/db/DBControls.h"
#include <QAbstractTableModel>
#include <optional>
#include <vector>

// One column of the grid: the field it shows and how its title and cells look.
struct TDBColumn {
    QString FieldName;
    TField* Field = nullptr; // found again each time the dataset opens
    QString Title;
    int TitleAlignment = 0; // 0 left, 1 centre, 2 right
    TFont Font, TitleFont;
    TColor Color = clWhite;
};

class TDBGrid;

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBGridModel(TDBGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The dataset changed under the model.
    void Reload();
    void RowChanged(int row);
    void ColumnsMoved();
    void InsertColumn(int at);
    void RemoveColumn(int at);

private:
    TDBGrid* grid_;
    int rows_ = 0;
};

class TDBGrid : public TGridView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;

    // ---- columns ----
    int ColumnCount() const { return int(columns_.size()); }
    TDBColumn& Column(int i) { return columns_.at(size_t(i)); }
    const TDBColumn& Column(int i) const { return columns_.at(size_t(i)); }
    // Appends a column holding the field; its title is the field's label, its fonts the grid's.
    int AddColumn(const QString& fieldName);
    void DeleteColumn(int i);
    void ClearColumns();
    int ColumnOf(const QString& fieldName) const;
    bool ColumnVisible(int i) const { return !isColumnHidden(i); }
    void SetColumnVisible(int i, bool visible);
    int ColumnWidth(int i) const { return columnWidth(i); }
    void SetColumnWidth(int i, int width);
    // Repaints after the columns' looks were changed.
    void ColumnsChanged();

    // ---- options ----
    bool Editable() const { return editable_; }
    void SetEditable(bool value);
    // The height of every data row.
    void SetDefaultRowHeight(int pixels);
    int DefaultRowHeight() const;
    // The width of the indicator, the column left of the cells that marks the current record.
    void SetIndicatorWidth(int pixels) { SetFixedColWidth(pixels); }
    TWriteErrorHandler OnWriteError;

    // ---- cells ----
    // What a cell shows: the field's display text, or the text typed into it that could not be
    // written yet.
    virtual QString CellText(int row, int column) const;
    QString EditText(int row, int column) const;
    // Writes a typed text into the record of the row; false after the message when it failed.
    bool WriteCell(int row, int column, const QString& text);
    // The row of the dataset's current record, -1 without one.
    int CurrentRow() const;

    void DrawCell(QPainter& p, const QRect& rect, const QModelIndex& index, bool current) override;
    void DrawTitle(QPainter& p, const QRect& rect, int column) override;
    void DrawFixedCell(QPainter& p, const QRect& rect, int row) override;
    QFont CellFont(const QModelIndex& index) const override;

protected:
    void MoveModelColumn(int from, int to) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The dataset opened, closed or changed its rows; the grid follows (and finds its fields).
    virtual void LinkActive();
    virtual void DataChanged();
    void Scrolled();

private:
    friend class TDBGridModel;
    class TGridLink : public TDataLink {
    public:
        TDBGrid* Owner = nullptr;
        void ActiveChanged() override { Owner->LinkActive(); }
        void DataSetChanged() override { Owner->DataChanged(); }
        void DataSetScrolled(int) override { Owner->Scrolled(); }
        void RecordChanged(TField*) override;
        void LayoutChanged() override { Owner->LinkActive(); }
        void EditingChanged() override;
    };
    struct TPending {
        int Row, Column;
        QString Text;
    };
    void FindFields();
    void FollowCursor();
    TGridLink link_;
    TDBGridModel* model_ = nullptr;
    std::vector<TDBColumn> columns_;
    std::optional<TPending> pending_;
    bool editable_ = true;
    bool following_ = false;
};
